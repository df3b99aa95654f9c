#include "media/web/WebViewSignage.h"

#include "foundation/Log.h"
#include "media/web/QuickWebPage.h"
#include "media/web/WebEngineAvailability.h"
#include "media/web/WebPage.h"
#include "media/web/WebProfile.h"
#include "platform/ClockTimer.h"

#include <QFile>
#include <QMetaEnum>
#include <QQuickWebEngineProfile>
#include <QRegularExpression>
#include <QWebEngineLoadingInfo>

namespace {

constexpr auto kTag = u"WebViewSignage";

QString addressForLog(const QUrl& url)
{
    // Inline HTML has no address worth a line of its own.
    return url.scheme() == u"data" ? QStringLiteral("(inline HTML)") : url.toString();
}

} // namespace

WebViewSignage::WebViewSignage(QString url, std::optional<QString> html, qint64 refreshSeconds,
                               Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_url(std::move(url))
    , m_html(std::move(html))
    , m_refreshSeconds(refreshSeconds)
    , m_retryTimer(new ClockTimer(m_services.clock, this))
    , m_refreshTimer(new ClockTimer(m_services.clock, this))
    , m_answerTimer(new ClockTimer(m_services.clock, this))
{
    m_retryTimer->setInterval(1000);
    m_answerTimer->setSingleShot(true);
    m_answerTimer->setInterval(kAnswerTimeoutSeconds * 1000);
    connect(m_answerTimer, &ClockTimer::timeout, this, &WebViewSignage::onNoAnswer);
    connect(m_retryTimer, &ClockTimer::timeout, this, &WebViewSignage::onRetryTick);
    connect(m_refreshTimer, &ClockTimer::timeout, this, [this] {
        Log::write(kTag, QStringLiteral("Auto-refreshing web view (%1s)").arg(m_refreshSeconds));
        if (m_page)
            m_page->reload();
    });
    create();
}

WebViewSignage::~WebViewSignage()
{
    m_released = true;
    m_refreshTimer->stop();
    m_retryTimer->stop();
    m_answerTimer->stop();
}

void WebViewSignage::create()
{
    if (m_services.engine && !m_services.engine->ensureAvailable()) {
        showError(WebEngineAvailability::unavailableMessage());
        return;
    }
    if (!m_wantsPage) {
        m_wantsPage = true;
        emit wantsPageChanged();
    }
}

void WebViewSignage::attachView(QObject* webEngineView)
{
    m_webEngineView = webEngineView;
    attachPage(std::make_unique<QuickWebPage>(webEngineView));
}

void WebViewSignage::attachPage(std::unique_ptr<WebPage> page)
{
    m_page = std::move(page);
    emit hasPageChanged();
    loadContent();
    restartRefreshTimer();
}

void WebViewSignage::pageCreationFailed(const QString& error)
{
    Log::error(kTag, QStringLiteral("Exception during controller init: ") + error + QLatin1Char('\n') +
                         QStringLiteral("(no stack trace: the web view is made by the QML engine)"));
    dropPage();
    showError(QStringLiteral("تعذر تهيئة محرك المتصفح على هذا الجهاز: ") + error);
}

void WebViewSignage::setInput(const QString& url, const std::optional<QString>& html, qint64 refreshSeconds)
{
    const bool contentChanged = url != m_url || html != m_html;
    const bool refreshChanged = refreshSeconds != m_refreshSeconds;
    m_url = url;
    m_html = html;
    m_refreshSeconds = refreshSeconds;
    if (contentChanged) {
        emit inputChanged();
        clearError();
        loadContent();
    }
    if (refreshChanged)
        restartRefreshTimer();
}

void WebViewSignage::loadContent()
{
    if (!m_page)
        return;
    m_retryTimer->stop();
    m_lastPlan = WebLoadPlan::decide(m_url, m_html, m_services.loadSettings);
    switch (m_lastPlan.kind) {
    case WebLoadPlan::Kind::Html:
        m_page->loadHtml(m_lastPlan.html);
        m_loadedSomething = true;
        break;
    case WebLoadPlan::Kind::Embed:
        Log::write(kTag,
                   QStringLiteral("Loading direct YouTube embed URL (anti-152/153): ") + m_lastPlan.address);
        // The profile's request interceptor adds the "Referer" to this load.
        m_page->loadUrl(m_lastPlan.url);
        m_loadedSomething = true;
        break;
    case WebLoadPlan::Kind::Address:
        Log::write(kTag, QStringLiteral("Loading live web URL: ") + m_lastPlan.address);
        m_page->loadUrl(m_lastPlan.url);
        m_loadedSomething = true;
        break;
    case WebLoadPlan::Kind::Empty:
        // Nothing to show: a page shown before goes, and no error appears.
        if (m_loadedSomething)
            m_page->loadUrl(QUrl(QStringLiteral("about:blank")));
        break;
    case WebLoadPlan::Kind::Invalid:
        showError(QStringLiteral("رابط الموقع غير صالح: ") + m_lastPlan.address);
        break;
    }
}

void WebViewSignage::restartRefreshTimer()
{
    m_refreshTimer->stop();
    if (m_refreshSeconds > 0)
        m_refreshTimer->start(static_cast<int>(qMin<qint64>(m_refreshSeconds, 24 * 3600) * 1000));
}

namespace {

// The name of a value of one of the web view's own enumerations ("Feature",
// "RenderProcessTerminationStatus").
QString enumKey(QObject* view, const char* enumeration, int value)
{
    if (view) {
        const QMetaObject* meta = view->metaObject();
        const int index = meta->indexOfEnumerator(enumeration);
        if (index >= 0) {
            if (const char* key = meta->enumerator(index).valueToKey(value))
                return QString::fromLatin1(key);
        }
    }
    return QString::number(value);
}

QString readableError(const QString& description, const QUrl& url)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    QString text = QString(description).remove(markup).trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text += QLatin1Char(' ') + url.toString();
    return text;
}

} // namespace

void WebViewSignage::loadingChanged(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        pageStarted(info.url());
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // The engine's own error page is no page of ours coming back.
        if (!info.isErrorPage())
            pageFinished(info.url());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // The view reports the main frame only; sub-resources fail inside the page unseen. Some of its
        // texts are the templates of its error page, with markup where the address would go.
        resourceError(info.errorCode(), readableError(info.errorString(), info.url()), 1);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // Stopped before it finished: a newer load took over, or a redirect left it.
        resourceError(-1, info.errorString().isEmpty() ? QStringLiteral("stopped") : info.errorString(), 1);
        break;
    }
}

bool WebViewSignage::permissionRequested(QObject* webEngineView, const QUrl& origin, int feature)
{
    return permissionRequested(origin, enumKey(webEngineView, "Feature", feature));
}

void WebViewSignage::renderProcessTerminated(QObject* webEngineView, int status, int exitCode)
{
    renderProcessEnded(enumKey(webEngineView, "RenderProcessTerminationStatus", status), exitCode);
}

void WebViewSignage::loadProgressed(int percent)
{
    if (percent > 0)
        m_answerTimer->stop();
}

void WebViewSignage::pageStarted(const QUrl& url)
{
    Log::debug(kTag, QStringLiteral("Page started: ") + addressForLog(url));
    // Inline HTML and blank pages need no server.
    if (!m_released && (url.scheme() == u"http" || url.scheme() == u"https"))
        m_answerTimer->start();
}

void WebViewSignage::onNoAnswer()
{
    if (m_released || !m_page)
        return;
    Log::warning(kTag, QStringLiteral("No answer from %1 within %2 s; loading it again")
                           .arg(m_lastPlan.address)
                           .arg(kAnswerTimeoutSeconds));
    m_page->stop();
    loadContent();
}

void WebViewSignage::pageFinished(const QUrl& url)
{
    Log::debug(kTag, QStringLiteral("Page finished: ") + addressForLog(url));
    m_answerTimer->stop();
    if (m_released)
        return;
    clearError();
    m_retryTimer->stop();
    if (m_page)
        m_page->runScript(pageScript());
    emit pageShown(url);
}

void WebViewSignage::resourceError(int code, const QString& description, int mainFrame)
{
    if (mainFrame != 1) {
        Log::debug(kTag, QStringLiteral("Ignored sub-resource error: %1 - %2").arg(code).arg(description));
        return;
    }
    if (code == -1 || description.contains(QStringLiteral("ERR_ABORTED"))) {
        Log::debug(kTag, QStringLiteral("Navigation redirect / aborted ignored: ") + description);
        return;
    }
    Log::warning(kTag, QStringLiteral("Main frame error: %1 - %2").arg(code).arg(description));
    // The load has its answer. (A stopped one may be followed by nothing, and then still needs its wait.)
    m_answerTimer->stop();
    if (!m_released)
        showError(description);
}

void WebViewSignage::renderProcessEnded(const QString& status, int exitCode)
{
    Log::warning(kTag, QStringLiteral("Web render process ended (%1, exit code %2); making the page again")
                           .arg(status)
                           .arg(exitCode));
    dropPage();
    ++m_pageGeneration;
    emit pageGenerationChanged();
}

bool WebViewSignage::permissionRequested(const QUrl& origin, const QString& feature)
{
    // Protected video needs its identification; a screen nobody sits at shares no camera, microphone,
    // position, screen or notifications.
    const bool granted = feature == u"ProtectedMediaIdentifier";
    Log::write(kTag, QStringLiteral("%1 permission request %2 from %3")
                         .arg(granted ? QStringLiteral("Granted") : QStringLiteral("Refused"), feature,
                              origin.toString()));
    return granted;
}

void WebViewSignage::retryNow()
{
    m_retryTimer->stop();
    if (m_released)
        return;
    clearError();
    if (!m_page && !m_wantsPage)
        create();
    else
        loadContent();
}

void WebViewSignage::showError(const QString& message)
{
    m_hasError = true;
    m_errorMessage = message;
    emit errorChanged();
    m_retryTimer->stop();
    m_retrySeconds = kRetryCountdownSeconds;
    emit retrySecondsChanged();
    m_retryTimer->start();
}

void WebViewSignage::clearError()
{
    if (!m_hasError && m_errorMessage.isEmpty())
        return;
    m_hasError = false;
    m_errorMessage.clear();
    emit errorChanged();
}

void WebViewSignage::onRetryTick()
{
    if (m_released) {
        m_retryTimer->stop();
        return;
    }
    --m_retrySeconds;
    emit retrySecondsChanged();
    if (m_retrySeconds < 1) {
        m_retryTimer->stop();
        retryNow();
    }
}

void WebViewSignage::dropPage()
{
    m_answerTimer->stop();
    if (!m_page)
        return;
    m_page.reset();
    emit hasPageChanged();
}

QString WebViewSignage::retryText() const
{
    return QStringLiteral("إعادة المحاولة تلقائياً خلال %1 ثوانٍ...").arg(m_retrySeconds);
}

QQuickWebEngineProfile* WebViewSignage::profileObject() const
{
    return m_services.profile ? m_services.profile->profile() : nullptr;
}

QString WebViewSignage::userAgent()
{
    return WebProfile::kUserAgent;
}

bool WebViewSignage::isRetryRunning() const
{
    return m_retryTimer->isActive();
}

bool WebViewSignage::isRefreshRunning() const
{
    return m_refreshTimer->isActive();
}

bool WebViewSignage::isWaitingForAnswer() const
{
    return m_answerTimer->isActive();
}

QString WebViewSignage::pageScript()
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/qt/qml/Velquor/media/web/signage-page.js"));
        if (!file.open(QIODevice::ReadOnly)) {
            Log::error(kTag, QStringLiteral("The page script is missing from the resources"));
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return script;
}
