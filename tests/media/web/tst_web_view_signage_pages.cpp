/*
 * Runs the web view with the real Qt WebEngine against pages served on the loopback address by a
 * simulator. Two kinds of time meet here: the signage's own timers follow a clock moved by hand,
 * while page loads and page scripts take real time and are waited for with the QTRY macros. Shown
 * opens a window for one test; simulator, profile and temporary folder are shared by the whole
 * run. What a page did is mostly read from the requests that reached the simulator, some of which
 * the test pages send as reports.
 */
#include "ClosedPort.h"
#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "WebTestPages.h"
#include "adapters/WebEngineViewEngine.h"
#include "media/web/WebProfile.h"
#include "media/web/WebViewSignage.h"
#include "ui/ModuleUrl.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>

namespace {

// It has the 11 characters of a real id and includes an underscore and a hyphen, which the link
// mapping must accept besides letters and digits.
constexpr auto kId = "Ab3_x-9QzLm";
// Host names that never resolve: a link the mapping missed could reach nothing real.
const YouTubeEmbed::Hosts kHosts{.videoHost = QStringLiteral("yt.invalid"),
                                 .shortHost = QStringLiteral("ytshort.invalid")};
// Page loads under Xvfb with a software renderer take a few seconds at most.
constexpr int kLoadTimeoutMs = 20000;

} // namespace

class tst_WebViewSignagePages : public QObject {
    Q_OBJECT

    struct Shown {
        // Opens the window at once, so loading proceeds as soon as events are processed. The embed
        // endpoint points at the simulator, which turns a mapped YouTube link into a local
        // request. With ownProfile false the signage gets a null profile.
        Shown(tst_WebViewSignagePages& test, const QString& url, std::optional<QString> html = std::nullopt,
              qint64 refresh = 0, bool ownProfile = true)
            : signage(url, std::move(html), refresh,
                      {.clock = clock,
                       .loadSettings = {.embedEndpoint =
                                            test.m_simulator.url(QStringLiteral("/embed/")).toString(),
                                        .hosts = kHosts},
                       .profile = ownProfile ? test.m_profile.get() : nullptr})
            , shown(&signage, &WebViewSignage::pageShown)
        {
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            // Initial properties are applied while the root object is being created, so they have
            // to be set before setSource.
            view.setInitialProperties({{QStringLiteral("signage"), QVariant::fromValue(&signage)}});
            view.setSource(moduleUrl(QStringLiteral("media/web/WebViewSignageView.qml")));
            view.resize(1280, 720);
            view.show();
        }
        // Ask for it each time it is needed: after the render process has ended, the view is a new
        // one or, for a while, null.
        [[nodiscard]] QObject* webView() const { return signage.webEngineView(); }
        [[nodiscard]] QColor centreColour()
        {
            // The middle is taken from the size of the picture, not of the window, because a grab
            // is in device pixels and may be larger.
            const QImage shot = view.grabWindow();
            return shot.pixelColor(shot.width() / 2, shot.height() / 2);
        }
        // The grab itself is always checked, but it is written to disk only when the environment
        // variable names a folder. A failed check leaves just this helper: the test is marked as
        // failed and its caller goes on.
        void grab(const QString& name)
        {
            const QByteArray dir = qgetenv("VELQUOR_SCREENSHOT_DIR");
            const QImage shot = view.grabWindow();
            QVERIFY(!shot.isNull());
            if (!dir.isEmpty())
                QVERIFY(shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(name)));
        }

        // Members are destroyed from the last to the first. The window goes before the signage
        // that its QML uses, and the clock outlives the signage.
        ManualClock clock;
        WebViewSignage signage;
        QSignalSpy shown;
        QQuickView view;
    };

private slots:
    // The simulator must be running before an address is built from it, since the port is part of
    // that address. A failure here makes Qt Test skip the tests that follow.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_simulator.start());
        WebTestPages::install(m_simulator, QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
        WebTestPages::addEmbed(m_simulator, QString::fromLatin1(kId));
        const QString endpoint = m_simulator.url(QStringLiteral("/embed/")).toString();
        // Profile data and cache go to the temporary folder, so a run neither finds nor leaves
        // browser state. The referer is derived from the same endpoint that the views load from.
        m_profile = std::make_unique<WebProfile>(m_folder.filePath(QStringLiteral("profile")),
                                                 m_folder.filePath(QStringLiteral("cache")), endpoint,
                                                 YouTubeEmbed::refererFor(endpoint));
    }
    // Qt Test calls this before each test function and each data row, so request counts start at
    // zero every time. Routes stay in place.
    void init() { m_simulator.clearRequests(); }

    // The hosts are the made-up ones from kHosts, so these rows also show that the mapping takes
    // its host names from the settings.
    void youTubeFormsLoadTheEmbedWithItsReferer_data()
    {
        QTest::addColumn<QString>("url");
        const QString id = QString::fromLatin1(kId);
        QTest::newRow("watch") << QStringLiteral("https://www.yt.invalid/watch?v=") + id;
        QTest::newRow("short link") << QStringLiteral("https://ytshort.invalid/") + id;
        QTest::newRow("shorts") << QStringLiteral("https://yt.invalid/shorts/") + id;
        QTest::newRow("live") << QStringLiteral("https://www.yt.invalid/live/") + id + QStringLiteral("?x=1");
        QTest::newRow("embed") << QStringLiteral("https://www.yt.invalid/embed/") + id;
    }
    void youTubeFormsLoadTheEmbedWithItsReferer()
    {
        QFETCH(QString, url);
        Shown page(*this, url);
        const QString path = WebTestPages::embedPath(QString::fromLatin1(kId));
        // Waiting for the request is enough: its query and headers are what is tested, not the
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(m_simulator.requestCount(path) >= 1, kLoadTimeoutMs);
        const RecordedRequest request = m_simulator.requestsTo(path).first();
        QCOMPARE(request.query.queryItemValue(QStringLiteral("playlist")), QString::fromLatin1(kId));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("autoplay")), QStringLiteral("1"));
        // The origin, as Chromium writes a referrer: with the root path.
        const QByteArray origin = m_simulator.baseUrl().toString().toUtf8();
        // Both spellings of the origin are accepted, with and without the final slash; a longer
        // path in the header would fail.
        QVERIFY2(request.header("Referer") == origin || request.header("Referer") == origin + '/',
                 request.header("Referer").constData());
    }

    // The embed page reports on itself with a request of its own, and the chrome value in that
    // report tells whether its controls were hidden. Waiting for the report also means that the
    // page's scripts have run before the picture is taken.
    void embedFillsTheScreenWithoutItsChrome()
    {
        Shown page(*this, QStringLiteral("https://ytshort.invalid/") + QString::fromLatin1(kId));
        QTRY_VERIFY_WITH_TIMEOUT(m_simulator.requestCount(WebTestPages::kEmbedReportPath) >= 1,
                                 kLoadTimeoutMs);
        const RecordedRequest report = m_simulator.requestsTo(WebTestPages::kEmbedReportPath).first();
        QCOMPARE(report.query.queryItemValue(QStringLiteral("chrome")), QStringLiteral("hidden"));
        page.grab(QStringLiteral("web-embed.png"));
    }

    // The address stays the same throughout and only the HTML changes. With real HTML the
    // simulator sees no request for the address; once the HTML is blank, exactly one arrives. The
    // colour check needs blue to exceed red by more than 60, which a white frame with equal
    // channels can never meet, so it waits for the page.
    void inlineHtmlWinsAndBlankHtmlFallsThrough()
    {
        const QString address = m_simulator.url(WebTestPages::kPagePath).toString();
        Shown page(*this, address, QStringLiteral("<h1 style='color:white'>Inline notice</h1>"));
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 1, kLoadTimeoutMs);
        QCOMPARE(m_simulator.requestCount(WebTestPages::kPagePath), 0);
        page.signage.setInput(address, QStringLiteral("  \n "), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_simulator.requestCount(WebTestPages::kPagePath) == 1, kLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 2, kLoadTimeoutMs);
        QVERIFY(!page.signage.hasError());
        // The page's blue gradient is on screen (a frame of the document change may still be white).
        QTRY_VERIFY_WITH_TIMEOUT(page.centreColour().blue() > page.centreColour().red() + 60, kLoadTimeoutMs);
        page.grab(QStringLiteral("web-page.png"));
    }

    // The page script makes every page fill the screen; the colour under it stays the page's own, and
    // only a page that paints nothing gets black.
    void pagesKeepTheirOwnBackground_data()
    {
        QTest::addColumn<bool>("inlineHtml");
        QTest::addColumn<QByteArray>("style");
        QTest::addColumn<QByteArray>("bodyAttributes");
        QTest::addColumn<QColor>("expected"); // at the top left corner, once the page script has run

        // A gradient at 135 degrees starts in the top left corner, so the expected colour is its
        // first stop. On 1280 by 720 the point (8, 8) lies 16 / 2000 of the way along, less than 1
        // %, well inside the tolerance.
        QTest::newRow("gradient on the body, as the demo page")
            << false << QByteArray("body{background:linear-gradient(135deg,#1e3a8a,#0f172a)}") << QByteArray()
            << QColor(0x1e, 0x3a, 0x8a);
        QTest::newRow("gradient on the body, as inline html")
            << true << QByteArray("body{background:linear-gradient(135deg,#7c2d12,#0f172a)}") << QByteArray()
            << QColor(0x7c, 0x2d, 0x12);
        QTest::newRow("colour on html only")
            << false << QByteArray("html{background:#14532d}") << QByteArray() << QColor(0x14, 0x53, 0x2d);
        QTest::newRow("colour in the body's style attribute")
            << true << QByteArray() << QByteArray(" style=\"background-color:#0e7490\"")
            << QColor(0x0e, 0x74, 0x90);
        // In CSS an unlayered rule beats a rule in a cascade layer. An ordinary background rule
        // added by the player would therefore override this page's colour, however it was meant as
        // a fallback.
        QTest::newRow("colour on html in a cascade layer of the page")
            << false << QByteArray("@layer base{html{background:#581c87}}") << QByteArray()
            << QColor(0x58, 0x1c, 0x87);
        QTest::newRow("no background of its own is black")
            << false << QByteArray() << QByteArray() << QColor(Qt::black);
        QTest::newRow("no background of its own is black, inline html")
            << true << QByteArray() << QByteArray() << QColor(Qt::black);
    }
    // Builds a page from the row, serves it or passes it inline, waits until the player's style
    // sheet has taken effect, and then compares one corner of the window.
    void pagesKeepTheirOwnBackground()
    {
        QFETCH(bool, inlineHtml);
        QFETCH(QByteArray, style);
        QFETCH(QByteArray, bodyAttributes);
        QFETCH(QColor, expected);

        // A marker in the bottom right corner turns from red to green two frames after the player's
        // style sheet went in: a picture that shows it green shows the page as the sheet left it.
        const QByteArray html =
            "<!doctype html><html><head><meta charset=\"utf-8\"><style>" + style +
            "h1{color:#fff;font:64px sans-serif;text-align:center;margin-top:300px}"
            "#marker{position:fixed;right:0;bottom:0;width:24px;height:24px;background:#f00}</style></head>"
            "<body" +
            bodyAttributes +
            "><h1>Background</h1><div id=\"marker\"></div><script>(function check(){if(!document."
            "getElementById('signage-injected-styles')){setTimeout(check,50);return;}requestAnimationFrame("
            "function(){requestAnimationFrame(function(){document.getElementById('marker').style.background="
            "'#0f0';});});})();</script></body></html>";
        // The row name becomes part of a path and a file name: "colour on html only" gives
        // "colour-on-html-only". Row names must stay distinct after this change, because each row
        // needs a page address of its own.
        const QString slug =
            QString::fromLatin1(QTest::currentDataTag())
                .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        const QString path = QStringLiteral("/web/background-%1.html").arg(slug);
        // For inline rows the address has no page behind it, so the colours on screen can only
        // come from the HTML.
        if (!inlineHtml)
            m_simulator.addFile(path, html, "text/html; charset=utf-8");
        Shown page(*this, m_simulator.url(path).toString(),
                   inlineHtml ? std::optional(QString::fromUtf8(html)) : std::nullopt);
        QImage shot;
        // Takes a new picture on every try and keeps it in shot. Red, the marker's first colour,
        // fails the test on green, and a white frame fails the one on red, so only the finished
        // state passes.
        const auto styled = [&] {
            shot = page.view.grabWindow();
            const QColor marker = shot.pixelColor(shot.width() - 4, shot.height() - 4);
            return marker.green() > 200 && marker.red() < 60;
        };
        QTRY_VERIFY_WITH_TIMEOUT(styled(), kLoadTimeoutMs);
        // Read from the very picture in which the marker was green; another grab could show a
        // different frame.
        const QColor corner = shot.pixelColor(8, 8);
        // Each channel may differ by 12 to allow for rendering: for an expected red of 0x1e, or
        // 30, values from 18 to 42 pass.
        QVERIFY2(std::abs(corner.red() - expected.red()) <= 12 &&
                     std::abs(corner.green() - expected.green()) <= 12 &&
                     std::abs(corner.blue() - expected.blue()) <= 12,
                 qPrintable(corner.name() + QStringLiteral(" instead of ") + expected.name()));
        page.grab(QStringLiteral("web-background-%1.png").arg(slug));
    }

    // The two rows fail in different ways: for a 404 the server answers and may send a body, while
    // a refused connection never gets an answer.
    void mainFrameFailureShowsTheErrorViewAndRetries_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("404") << false;
        QTest::newRow("connection refused") << true;
    }
    void mainFrameFailureShowsTheErrorViewAndRetries()
    {
        QFETCH(bool, refused);
        LogCapture log;
        const QString missing = QStringLiteral("/web/not-there.html");
        const QString url = refused ? QStringLiteral("http://127.0.0.1:%1/page").arg(closedLoopbackPort())
                                    : m_simulator.url(missing).toString();
        Shown page(*this, url);
        // The failure takes real time to arrive. From then on the countdown follows the manual
        // clock, so it cannot run out during the wait.
        QTRY_VERIFY_WITH_TIMEOUT(page.signage.hasError(), kLoadTimeoutMs);
        QVERIFY(!page.signage.errorMessage().isEmpty());
        QCOMPARE(log.linesContaining(QStringLiteral("[WebViewSignage] Main frame error: ")).size(), 1);
        if (!refused)
            page.grab(QStringLiteral("web-error.png"));
        // Fourteen of the 15 seconds leave 1 on the display, and the next step starts the retry.
        page.clock.advanceBy(14000);
        QCOMPARE(page.signage.retrySeconds(), 1);
        page.clock.advanceBy(1000);
        // The retry loads again and fails again.
        QTRY_COMPARE_WITH_TIMEOUT(
            log.linesContaining(QStringLiteral("[WebViewSignage] Main frame error: ")).size(), 2,
            kLoadTimeoutMs);
        // Only the 404 row has a server that can count; a closed port leaves no request behind.
        if (!refused)
            QCOMPARE(m_simulator.requestCount(missing), 2);
        QVERIFY(page.signage.hasError());
    }

    // The signage was given no profile, yet the engine's view must still have one to load pages
    // with.
    void pageWithoutAProfileOfOursRunsInTheDefaultOne()
    {
        Shown page(*this, m_simulator.url(WebTestPages::kPagePath).toString(), std::nullopt, 0, false);
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 1, kLoadTimeoutMs);
        QVERIFY(page.webView()->property("profile").value<QObject*>());
    }

    // The first request is left hanging and the second gets a page, so the view can only be shown
    // if the signage gives up on the first load and starts another.
    void pageWithoutAnAnswerLoadsAgain()
    {
        LogCapture log;
        const QString path = QStringLiteral("/web/silent-once.html");
        SimulatedResponse silent = SimulatedResponse::silence();
        // The silence is used up after one request, and the appended answer then takes its turn.
        silent.repeat = 1;
        m_simulator.setRoute("GET", path, silent);
        m_simulator.appendRoute("GET", path, SimulatedResponse::raw(200, "text/html", "<h1>late</h1>"));
        Shown page(*this, m_simulator.url(path).toString());
        // The request must have gone out before the clock moves: the wait for an answer belongs to
        // a load that has started.
        QTRY_COMPARE_WITH_TIMEOUT(m_simulator.requestCount(path), 1, kLoadTimeoutMs);
        page.clock.advanceBy(WebViewSignage::kAnswerTimeoutSeconds * 1000);
        QVERIFY(log.anyContains(QStringLiteral("[WebViewSignage] No answer from ")));
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 1, kLoadTimeoutMs);
        QCOMPARE(m_simulator.requestCount(path), 2);
        QVERIFY(!page.signage.hasError());
        // The simulator is shared by the tests, so the special route is taken out again.
        m_simulator.clearRoute("GET", path);
    }

    // The page asks for a picture that does not exist. The check on the error waits until that
    // request has been seen, since without it the test would pass on a page that never tried.
    void failingSubResourceLeavesThePage()
    {
        Shown page(*this, m_simulator.url(WebTestPages::kBrokenPartsPath).toString());
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 1, kLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_simulator.requestCount(WebTestPages::kMissingPicturePath) >= 1,
                                 kLoadTimeoutMs);
        QVERIFY(!page.signage.hasError());
        QVERIFY(!page.signage.isRetryRunning());
    }

    // The manual clock stands still during the first load, however slow it is, so exactly one
    // request is certain before the period of 60 s is let pass.
    void refreshReloadsThePage()
    {
        LogCapture log;
        Shown page(*this, m_simulator.url(WebTestPages::kPagePath).toString(), std::nullopt, 60);
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 1, kLoadTimeoutMs);
        QCOMPARE(m_simulator.requestCount(WebTestPages::kPagePath), 1);
        page.clock.advanceBy(60000);
        QVERIFY(log.anyContains(QStringLiteral("[WebViewSignage] Auto-refreshing web view (60s)")));
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 2, kLoadTimeoutMs);
        QCOMPARE(m_simulator.requestCount(WebTestPages::kPagePath), 2);
    }

    // The limit of 9000 ms is the eight seconds plus one for the request to arrive.
    void consentButtonIsClickedWithinEightSeconds()
    {
        Shown page(*this, m_simulator.url(WebTestPages::kConsentPath).toString());
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 1, kLoadTimeoutMs);
        // The page script's own schedule runs on the page's clock, which is real time.
        QTRY_COMPARE_WITH_TIMEOUT(m_simulator.requestCount(WebTestPages::kConsentAcceptedPath), 1, 9000);
    }

    // The page sends the outcome of its camera request to the simulator. NotAllowedError is the
    // name browsers give a refused permission; a missing camera would give NotFoundError, which is
    // why main sets up a fake device.
    void cameraRequestIsRefused()
    {
        LogCapture log;
        Shown page(*this, m_simulator.url(WebTestPages::kCameraPath).toString());
        QTRY_VERIFY_WITH_TIMEOUT(m_simulator.requestCount(WebTestPages::kCameraResultPath) >= 1,
                                 kLoadTimeoutMs);
        const RecordedRequest result = m_simulator.requestsTo(WebTestPages::kCameraResultPath).first();
        QCOMPARE(result.query.queryItemValue(QStringLiteral("state")), QStringLiteral("denied"));
        QCOMPARE(result.query.queryItemValue(QStringLiteral("name")), QStringLiteral("NotAllowedError"));
        QVERIFY(log.anyContains(QStringLiteral("Refused permission request MediaVideoCapture")));
    }

    void killedRenderProcessIsRecovered()
    {
        LogCapture log;
        Shown page(*this, m_simulator.url(WebTestPages::kPagePath).toString());
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 1, kLoadTimeoutMs);
        // Valid only until the process is killed; the last check asks for the view again instead
        // of using this pointer.
        QObject* web = page.webView();
        QVERIFY(web);
        const qint64 pid = web->property("renderProcessPid").toLongLong();
        // Needed before kill: a pid of 0 or below addresses whole groups of processes, and 0 would
        // include the test itself.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(log.anyContains(QStringLiteral("[WebViewSignage] Web render process ended")),
                                 kLoadTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(page.shown.size() >= 2, kLoadTimeoutMs);
        // One request for the first load and one for the recovery, so the page was loaded again
        // exactly once.
        QCOMPARE(m_simulator.requestCount(WebTestPages::kPagePath), 2);
        // The view may be null while it is being replaced, hence the test before its pid is read.
        // A different pid proves that a new render process is at work.
        QTRY_VERIFY_WITH_TIMEOUT(page.webView() &&
                                     page.webView()->property("renderProcessPid").toLongLong() != pid,
                                 kLoadTimeoutMs);
    }

private:
    // The profile is declared last and so is destroyed first, while the folder it writes to and
    // the simulator still exist.
    QTemporaryDir m_folder;
    ManagementSimulator m_simulator;
    std::unique_ptr<WebProfile> m_profile;
};

// Written out in full because two steps must come before the application object: the flags have to
// be in the environment before Chromium reads them, and the engine has its own set-up.
int main(int argc, char* argv[])
{
    // A camera and a microphone of the engine's own, so that a page's request for them reaches the
    // player's permission answer instead of failing for want of a device.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--use-fake-device-for-media-stream");
    // The engine's set-up comes before the application object, as in the player.
    WebEngineViewEngine::initializeBeforeApplication();
    // Created before the test object and so destroyed after it, which lets the web profile go
    // while the application still exists.
    QGuiApplication app(argc, argv);
    tst_WebViewSignagePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_view_signage_pages.moc"
