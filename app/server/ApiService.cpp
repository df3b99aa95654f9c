#include "server/ApiService.h"

#include "DeploymentSettings.h"
#include "platform/PreferenceStore.h"
#include "shell/Log.h"
#include "state/PreferenceKeys.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUrl>

ApiService::ApiService(PreferenceStore& preferences, DeviceTokenStore& tokens, DeviceIdentity& identity,
                       PackageInfo& packageInfo, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_tokens(tokens)
    , m_identity(identity)
    , m_packageInfo(packageInfo)
    , m_clock(clock)
    , m_network(new QNetworkAccessManager(this))
    , m_currentBaseUrl(DeploymentSettings::defaultServerBaseUrl())
{
}

ApiService::~ApiService() = default;

QString ApiService::normalizedAddress(const QString& typed)
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString address = typed.trimmed();
    address.remove(trailingSlashes);
    return address;
}

QString ApiService::loadServerBaseUrl()
{
    const auto stored = m_preferences.value(PreferenceKeys::serverBaseUrl);
    const QString text = stored ? stored->toString() : QString();
    if (text.trimmed().isEmpty()) {
        m_currentBaseUrl = DeploymentSettings::defaultServerBaseUrl();
        return m_currentBaseUrl;
    }
    const QString address = normalizedAddress(text);
    const QUrl url(address);
    if (url.isValid() && url.host().toLower() == DeploymentSettings::legacyServerHost().toLower()) {
        m_currentBaseUrl = DeploymentSettings::defaultServerBaseUrl();
        m_preferences.setValue(PreferenceKeys::serverBaseUrl, m_currentBaseUrl);
        return m_currentBaseUrl;
    }
    m_currentBaseUrl = address;
    return m_currentBaseUrl;
}

void ApiService::saveServerBaseUrl(const QString& typed)
{
    QString address = normalizedAddress(typed);
    if (!address.startsWith(u"http://") && !address.startsWith(u"https://"))
        address.prepend(u"https://");
    m_currentBaseUrl = address;
    m_preferences.setValue(PreferenceKeys::serverBaseUrl, address);
}

void ApiService::resetConnectionPool()
{
    m_network->clearConnectionCache();
    Log::write(u"ApiService", QStringLiteral("Connection pool reset cleanly"));
}
