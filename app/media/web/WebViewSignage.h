#pragma once

#include "media/web/WebLoadPlan.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;
class WebEngineAvailability;
class WebPage;
class WebProfile;
class QWebEngineLoadingInfo;
class QQuickWebEngineProfile;

// A web page full screen or full zone: a web item, a YouTube video as its embedded player, the live
// stream as a page, a web zone. It decides what the page loads (WebLoadPlan), runs the page script after
// every finished load, reloads on its refresh period, and replaces a page whose main frame failed by the
// error view, which counts down 15 s and retries. A failing sub-resource leaves the page. When the web
// render process dies the page is made anew and loads again. Log tag "[WebViewSignage]".
//
// The web view itself is the engine's and lives in the QML view, which attaches it here when made and
// forwards its page events; with no engine, the view makes none and the error view stays.
class WebViewSignage : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE(<QWebEngineLoadingInfo>)
    Q_MOC_INCLUDE(<QQuickWebEngineProfile>)
    QML_ELEMENT
    QML_UNCREATABLE("Built by the web item views")
    Q_PROPERTY(QString url READ url NOTIFY inputChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(int retrySeconds READ retrySeconds NOTIFY retrySecondsChanged)
    Q_PROPERTY(QString retryText READ retryText NOTIFY retrySecondsChanged)
    Q_PROPERTY(bool wantsPage READ wantsPage NOTIFY wantsPageChanged)
    Q_PROPERTY(int pageGeneration READ pageGeneration NOTIFY pageGenerationChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY hasPageChanged)
    Q_PROPERTY(QQuickWebEngineProfile* profile READ profileObject CONSTANT)
    Q_PROPERTY(QString userAgent READ userAgent CONSTANT)
public:
    static constexpr int kRetryCountdownSeconds = 15;
    // A page whose server has not answered at all in this long is loaded again: the engine can lose a
    // navigation (one started while its HTTP cache is being cleared never goes out) and would wait for it
    // for ever.
    static constexpr int kAnswerTimeoutSeconds = 30;

    struct Services {
        Clock& clock;
        WebLoadPlan::Settings loadSettings;
        // Null: no engine in this process (tests of the logic alone pass a fake page instead).
        WebEngineAvailability* engine = nullptr;
        // The shared profile; null where pages run in the engine's default one.
        WebProfile* profile = nullptr;
    };

    WebViewSignage(QString url, std::optional<QString> html, qint64 refreshSeconds, Services services,
                   QObject* parent = nullptr);
    ~WebViewSignage() override;

    // A change of inputs while the view stays: new content loads, a new period restarts the refresh.
    void setInput(const QString& url, const std::optional<QString>& html, qint64 refreshSeconds);

    // The view's web view, once made; loads the content and starts the refresh timer.
    Q_INVOKABLE void attachView(QObject* webEngineView);
    void attachPage(std::unique_ptr<WebPage> page);
    // The view could not make its web view.
    Q_INVOKABLE void pageCreationFailed(const QString& error);

    // The web view's events as they come: its load reports, its permission requests (answered with
    // whether to grant), the end of its render process.
    Q_INVOKABLE void loadingChanged(const QWebEngineLoadingInfo& info);
    // The load's progress in percent; above 0 once the server has answered the page.
    Q_INVOKABLE void loadProgressed(int percent);
    Q_INVOKABLE bool permissionRequested(QObject* webEngineView, const QUrl& origin, int feature);
    Q_INVOKABLE void renderProcessTerminated(QObject* webEngineView, int status, int exitCode);

    // Page events.
    void pageStarted(const QUrl& url);
    void pageFinished(const QUrl& url);
    // `mainFrame`: 1 main frame, 0 a sub-resource, -1 not said.
    void resourceError(int code, const QString& description, int mainFrame);
    // The render process ended under the page: the page is made again.
    void renderProcessEnded(const QString& status, int exitCode);
    // A page asks for a device or a capability: only protected-media identification is granted.
    bool permissionRequested(const QUrl& origin, const QString& feature);

    // The error view's button.
    Q_INVOKABLE void retryNow();

    [[nodiscard]] const QString& url() const { return m_url; }
    [[nodiscard]] const std::optional<QString>& html() const { return m_html; }
    [[nodiscard]] qint64 refreshSeconds() const { return m_refreshSeconds; }
    [[nodiscard]] bool hasError() const { return m_hasError; }
    [[nodiscard]] const QString& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] int retrySeconds() const { return m_retrySeconds; }
    [[nodiscard]] QString retryText() const;
    [[nodiscard]] bool wantsPage() const { return m_wantsPage; }
    [[nodiscard]] int pageGeneration() const { return m_pageGeneration; }
    [[nodiscard]] bool hasPage() const { return m_page != nullptr; }
    // The engine's view attached last (tests reach its render process through it).
    [[nodiscard]] QObject* webEngineView() const { return m_webEngineView; }
    [[nodiscard]] QQuickWebEngineProfile* profileObject() const;
    [[nodiscard]] static QString userAgent();
    [[nodiscard]] bool isRetryRunning() const;
    [[nodiscard]] bool isRefreshRunning() const;
    [[nodiscard]] bool isWaitingForAnswer() const;
    // The last plan loaded, for tests and logs.
    [[nodiscard]] const WebLoadPlan& lastPlan() const { return m_lastPlan; }

    // The script run in every finished page.
    [[nodiscard]] static QString pageScript();

signals:
    void inputChanged();
    void errorChanged();
    void retrySecondsChanged();
    void wantsPageChanged();
    void pageGenerationChanged();
    void hasPageChanged();
    // A finished load with the page back in view; tests and the benchmark wait on it.
    void pageShown(const QUrl& url);

private:
    void create();
    void loadContent();
    void restartRefreshTimer();
    void showError(const QString& message);
    void clearError();
    void onRetryTick();
    void onNoAnswer();
    void dropPage();

    Services m_services;
    QString m_url;
    std::optional<QString> m_html;
    qint64 m_refreshSeconds;

    std::unique_ptr<WebPage> m_page;
    QPointer<QObject> m_webEngineView;
    bool m_wantsPage = false;
    int m_pageGeneration = 0;
    bool m_hasError = false;
    QString m_errorMessage;
    int m_retrySeconds = kRetryCountdownSeconds;
    ClockTimer* m_retryTimer;
    ClockTimer* m_refreshTimer;
    ClockTimer* m_answerTimer;
    WebLoadPlan m_lastPlan;
    bool m_loadedSomething = false;
    bool m_released = false;
};
