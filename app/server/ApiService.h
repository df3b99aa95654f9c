#pragma once

#include <QObject>
#include <QString>

class Clock;
class DeviceIdentity;
class DeviceTokenStore;
class PackageInfo;
class PreferenceStore;
class QNetworkAccessManager;

// The player's one client of the management server. Owns the server base URL, the connection pool and
// the headers that identify the device on every request.
class ApiService : public QObject {
    Q_OBJECT
public:
    ApiService(PreferenceStore& preferences, DeviceTokenStore& tokens, DeviceIdentity& identity,
               PackageInfo& packageInfo, Clock& clock, QObject* parent = nullptr);
    ~ApiService() override;

    // The stored address (trimmed, without trailing "/"), or the default; a stored legacy host is
    // replaced by the default and written back.
    QString loadServerBaseUrl();
    // Stores the typed address, with "https://" added when it has no scheme.
    void saveServerBaseUrl(const QString& typed);
    [[nodiscard]] QString currentServerBaseUrl() const { return m_currentBaseUrl; }

    void resetConnectionPool();

    [[nodiscard]] static QString normalizedAddress(const QString& typed);

private:
    PreferenceStore& m_preferences;
    DeviceTokenStore& m_tokens;
    DeviceIdentity& m_identity;
    PackageInfo& m_packageInfo;
    Clock& m_clock;
    QNetworkAccessManager* m_network;
    QString m_currentBaseUrl;
};
