/*
 * Drives WebViewSignage without a browser engine: a fake page writes down what it is told to do,
 * and a clock moved by hand makes the timers fire at exact moments. The tests play the engine's
 * part by calling pageStarted, loadProgressed, pageFinished, resourceError or renderProcessEnded,
 * then read the recorded calls, the error state and the log. Rig ties clock, call list and signage
 * together and attaches the page at once, so the first load is already in the list when a test
 * body begins.
 */
#include "FakeWebViewEngine.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "media/web/WebEngineAvailability.h"
#include "media/web/WebPage.h"
#include "media/web/WebViewSignage.h"

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

// What the logic asked of the page, in order.
class FakePage : public WebPage {
public:
    // The list belongs to the caller and must outlive the page. Several pages may write to the
    // same list, which then shows their calls in one sequence.
    explicit FakePage(QStringList* calls)
        : m_calls(calls)
    {
    }
    void loadUrl(const QUrl& url) override { m_calls->append(QStringLiteral("url ") + url.toString()); }
    void loadHtml(const QString& html) override { m_calls->append(QStringLiteral("html ") + html); }
    void reload() override { m_calls->append(QStringLiteral("reload")); }
    void stop() override { m_calls->append(QStringLiteral("stop")); }
    void runScript(const QString& script) override
    {
        // An empty script gets its own entry, so a test that expects "script" also proves that the
        // script had content.
        m_calls->append(script.isEmpty() ? QStringLiteral("empty script") : QStringLiteral("script"));
    }

private:
    QStringList* m_calls;
};

const WebLoadPlan::Settings kSettings{
    .embedEndpoint = QStringLiteral("http://127.0.0.1:9/embed/"),
    .hosts = {.videoHost = QStringLiteral("youtube.com"), .shortHost = QStringLiteral("youtu.be")}};

// The order of the members matters: clock and calls are built before signage and destroyed after
// it, because signage works with the clock and its page writes to calls.
struct Rig {
    explicit Rig(const QString& url, std::optional<QString> html = std::nullopt, qint64 refresh = 0)
        : signage(url, std::move(html), refresh, {.clock = clock, .loadSettings = kSettings})
    {
        // Attaching is what triggers the first load. For a usable address calls therefore has one
        // entry from here on, and the counts in the tests include it.
        signage.attachPage(std::make_unique<FakePage>(&calls));
    }
    ManualClock clock;
    QStringList calls;
    WebViewSignage signage;
};

} // namespace

class tst_WebViewSignage : public QObject {
    Q_OBJECT

private slots:
    void loadsItsContentWhenThePageIsAttached()
    {
        LogCapture log;
        Rig rig(QStringLiteral("127.0.0.1:9/board"));
        // Comparing the whole list also shows that nothing but the load was asked for. The address
        // came without a scheme and got https.
        QCOMPARE(rig.calls, QStringList{QStringLiteral("url https://127.0.0.1:9/board")});
        QVERIFY(log.anyContains(
            QStringLiteral("[WebViewSignage] Loading live web URL: https://127.0.0.1:9/board")));
        QVERIFY(!rig.signage.hasError());
    }

    void emptyAddressShowsNothingAndNoError()
    {
        // The braces are needed: Rig rig(QString()) would declare a function instead of an object.
        Rig rig{QString()};
        QVERIFY(rig.calls.isEmpty());
        QVERIFY(!rig.signage.hasError());
        QVERIFY(!rig.signage.isRetryRunning());
    }

    // The message shows the address with the https prefix already added, as it was when it failed
    // to parse. No call reaches the page.
    void invalidAddressShowsTheErrorView()
    {
        Rig rig(QStringLiteral("exa mple.org"));
        QVERIFY(rig.signage.hasError());
        QCOMPARE(rig.signage.errorMessage(), QStringLiteral("رابط الموقع غير صالح: https://exa mple.org"));
        QVERIFY(rig.calls.isEmpty());
    }

    void finishedPageRunsThePageScript()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        rig.signage.pageFinished(QUrl(QStringLiteral("http://127.0.0.1:9/a")));
        QCOMPARE(rig.calls.last(), QStringLiteral("script"));
        QVERIFY(WebViewSignage::pageScript().contains(QStringLiteral("triggerSignagePlayback")));
    }

    // Only a real failure of the main frame replaces the page.
    void resourceErrors_data()
    {
        // The mainFrame column has three values: 1 for the main frame, 0 for a part of the page,
        // and -1 when the engine did not say. Only 1 can lead to the error view, and even then the
        // codes -1 and -3 are passed over, since they tell of a redirect or an aborted load.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("mainFrame");
        QTest::addColumn<bool>("showsError");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("main frame refused")
            << -102 << QStringLiteral("ERR_CONNECTION_REFUSED") << 1 << true
            << QStringLiteral("Main frame error: -102 - ERR_CONNECTION_REFUSED");
        QTest::newRow("main frame 404") << 404 << QStringLiteral("Not Found") << 1 << true
                                        << QStringLiteral("Main frame error: 404 - Not Found");
        QTest::newRow("code -1 is a redirect")
            << -1 << QStringLiteral("stopped") << 1 << false
            << QStringLiteral("Navigation redirect / aborted ignored: stopped");
        QTest::newRow("aborted") << -3 << QStringLiteral("net::ERR_ABORTED") << 1 << false
                                 << QStringLiteral("Navigation redirect / aborted ignored: net::ERR_ABORTED");
        QTest::newRow("sub-resource") << 404 << QStringLiteral("Not Found") << 0 << false
                                      << QStringLiteral("Ignored sub-resource error: 404 - Not Found");
        // Without a word about the frame the error is treated like that of a sub-resource, even
        // though the code itself names a serious failure.
        QTest::newRow("frame not said") << -105 << QStringLiteral("ERR_NAME_NOT_RESOLVED") << -1 << false
                                        << QStringLiteral("Ignored sub-resource error: -105");
    }
    void resourceErrors()
    {
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(int, mainFrame);
        QFETCH(bool, showsError);
        QFETCH(QString, logLine);
        // The ignored ones are detail, written at debug level.
        QLoggingCategory::setFilterRules(QStringLiteral("velquor.WebViewSignage.debug=true"));
        // A failed check returns from the function early; the guard resets the rules on that path
        // too, so debug output does not leak into later tests.
        const auto rules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        LogCapture log;
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        rig.signage.resourceError(code, description, mainFrame);
        QCOMPARE(rig.signage.hasError(), showsError);
        // The error view and the countdown go together: an ignored error must start neither.
        QCOMPARE(rig.signage.isRetryRunning(), showsError);
        if (showsError)
            QCOMPARE(rig.signage.errorMessage(), description);
        QVERIFY2(log.anyContains(QStringLiteral("[WebViewSignage] ") + logLine),
                 qPrintable(log.lines().join('\n')));
    }

    // The countdown shows 15 at once and drops by one each second. After 14 seconds it shows 1 and
    // nothing has been loaded; the fifteenth second loads the address again and clears the error.
    void errorCountsDownFifteenSecondsThenRetries()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        rig.signage.resourceError(-102, QStringLiteral("ERR_CONNECTION_REFUSED"), 1);
        QCOMPARE(rig.signage.retrySeconds(), 15);
        QCOMPARE(rig.signage.retryText(), QStringLiteral("إعادة المحاولة تلقائياً خلال 15 ثوانٍ..."));
        QList<int> seen;
        // The clock goes in steps of one second so that each tick can be read. The first value
        // seen is expected to be 14, and the check below is on the last.
        for (int i = 0; i < 14; ++i) {
            rig.clock.advanceBy(1000);
            seen.append(rig.signage.retrySeconds());
        }
        QCOMPARE(seen.last(), 1);
        QCOMPARE(rig.calls.size(), 1);
        QVERIFY(rig.signage.hasError());
        rig.clock.advanceBy(1000);
        QCOMPARE(rig.calls.size(), 2);
        QCOMPARE(rig.calls.last(), QStringLiteral("url http://127.0.0.1:9/a"));
        QVERIFY(!rig.signage.hasError());
        QVERIFY(!rig.signage.isRetryRunning());
    }

    // Five seconds into the countdown the page finishes after all. A further 20 seconds pass the
    // moment when the retry was due, and the count stays at the one load from attaching.
    void pageFinishingDuringTheCountdownEndsIt()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        rig.signage.resourceError(404, QStringLiteral("Not Found"), 1);
        rig.clock.advanceBy(5000);
        rig.signage.pageFinished(QUrl(QStringLiteral("http://127.0.0.1:9/a")));
        QVERIFY(!rig.signage.hasError());
        QVERIFY(!rig.signage.isRetryRunning());
        rig.clock.advanceBy(20000);
        QCOMPARE(rig.calls.count(QStringLiteral("url http://127.0.0.1:9/a")), 1);
    }

    // The second load comes without moving the clock, and the countdown must stop with it, or it
    // would load the address once more later.
    void retryButtonLoadsAtOnce()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        rig.signage.resourceError(404, QStringLiteral("Not Found"), 1);
        rig.signage.retryNow();
        QCOMPARE(rig.calls.count(QStringLiteral("url http://127.0.0.1:9/a")), 2);
        QVERIFY(!rig.signage.isRetryRunning());
    }

    // Three minutes are 180000 ms, which holds three periods of 60 s. Zero and negative periods
    // switch the refresh off.
    void refreshReloadsOnItsPeriod_data()
    {
        QTest::addColumn<qint64>("refresh");
        QTest::addColumn<int>("reloads");
        QTest::newRow("60 s over three minutes") << qint64(60) << 3;
        QTest::newRow("0 never") << qint64(0) << 0;
        QTest::newRow("negative never") << qint64(-5) << 0;
    }
    void refreshReloadsOnItsPeriod()
    {
        QFETCH(qint64, refresh);
        QFETCH(int, reloads);
        LogCapture log;
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"), std::nullopt, refresh);
        rig.clock.advanceBy(180000);
        QCOMPARE(rig.calls.count(QStringLiteral("reload")), reloads);
        // The text is fixed to 60s, which suits the rows as they are: a row with another period
        // that reloads would need its own text here.
        QCOMPARE(
            log.linesContaining(QStringLiteral("[WebViewSignage] Auto-refreshing web view (60s)")).size(),
            reloads);
    }

    // The period of 10 s is shorter than the 15 s of the retry, so the reload counted here can
    // only come from the refresh timer.
    void refreshGoesOnUnderTheErrorView()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"), std::nullopt, 10);
        rig.signage.resourceError(404, QStringLiteral("Not Found"), 1);
        rig.clock.advanceBy(10000);
        QCOMPARE(rig.calls.count(QStringLiteral("reload")), 1);
    }

    // Takes one view through three inputs in turn, each building on the state that the one before
    // left behind.
    void inputChanges()
    {
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"), std::nullopt, 0);
        rig.signage.resourceError(404, QStringLiteral("Not Found"), 1);
        // The same content with a new period only restarts the refresh.
        rig.signage.setInput(QStringLiteral("http://127.0.0.1:9/a"), std::nullopt, 30);
        // The single call is still the load from attaching. An unchanged address and HTML must not
        // load again or hide a standing error.
        QCOMPARE(rig.calls.size(), 1);
        QVERIFY(rig.signage.hasError());
        QVERIFY(rig.signage.isRefreshRunning());
        // New inline HTML clears the error and loads it.
        rig.signage.setInput(QStringLiteral("http://127.0.0.1:9/a"), QStringLiteral("<b>x</b>"), 30);
        QCOMPARE(rig.calls.last(), QStringLiteral("html <b>x</b>"));
        QVERIFY(!rig.signage.hasError());
        // An empty address takes the page away.
        rig.signage.setInput(QString(), std::nullopt, 0);
        // The page is told to load about:blank, since an empty address by itself would leave the
        // old content on the screen. The period of 0 stops the refresh.
        QCOMPARE(rig.calls.last(), QStringLiteral("url about:blank"));
        QVERIFY(!rig.signage.isRefreshRunning());
    }

    // What happened after the page started decides whether it is loaded again 30 s later.
    void pageWithoutAnAnswerLoadsAgain_data()
    {
        // The then column is a small script for the test body: "progress" with a number, one of
        // three words for an event, or empty when nothing happens. Progress 0 says only that
        // loading began and does not count as an answer, while 20 does. An abort does not count
        // either.
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("loadsAgain");
        const QString page = QStringLiteral("http://127.0.0.1:9/a");
        QTest::newRow("no answer at all") << page << QString() << true;
        QTest::newRow("only the start of progress") << page << QStringLiteral("progress 0") << true;
        QTest::newRow("aborted by the engine") << page << QStringLiteral("aborted") << true;
        QTest::newRow("the server answered") << page << QStringLiteral("progress 20") << false;
        QTest::newRow("finished") << page << QStringLiteral("finished") << false;
        QTest::newRow("failed") << page << QStringLiteral("failed") << false;
        // A data: address comes from inline HTML. No server has to answer, so no wait begins.
        QTest::newRow("inline HTML") << QStringLiteral("data:text/html,x") << QString() << false;
    }
    void pageWithoutAnAnswerLoadsAgain()
    {
        QFETCH(QString, started);
        QFETCH(QString, then);
        QFETCH(bool, loadsAgain);
        LogCapture log;
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        // The 30 seconds run from this call. The event follows at 10 s, and the checks come at
        // 29.999 s and at 30 s, so an event that is not an answer must not push the deadline back
        // either.
        rig.signage.pageStarted(QUrl(started));
        rig.clock.advanceBy(10000);
        // For "progress 20" the part after the blank is "20", which becomes the number passed on.
        if (then.startsWith(QStringLiteral("progress")))
            rig.signage.loadProgressed(then.section(QLatin1Char(' '), 1).toInt());
        else if (then == u"aborted")
            rig.signage.resourceError(-3, QStringLiteral("net::ERR_ABORTED"), 1);
        else if (then == u"finished")
            rig.signage.pageFinished(QUrl(started));
        else if (then == u"failed")
            rig.signage.resourceError(-102, QStringLiteral("net::ERR_CONNECTION_REFUSED"), 1);
        rig.clock.advanceBy(19999);
        QVERIFY(!rig.calls.contains(QStringLiteral("stop")));
        rig.clock.advanceBy(1);
        // (A failed page's error view retries on its own schedule, 15 s after the failure.)
        const QStringList again{QStringLiteral("stop"), QStringLiteral("url http://127.0.0.1:9/a")};
        // The failed row also loads again, 15 s after its error and thus at 25 s, but without a
        // stop before it. Searching for "stop" keeps that retry out of the comparison.
        const qsizetype stop = rig.calls.indexOf(QStringLiteral("stop"));
        // Everything from the stop onward is compared, so one call too many after the new load
        // fails the test as well.
        QCOMPARE(stop < 0 ? QStringList() : rig.calls.mid(stop), loadsAgain ? again : QStringList());
        QCOMPARE(log.linesContaining(QStringLiteral("[WebViewSignage] No answer from http://127.0.0.1:9/a "
                                                    "within 30 s; loading it again"))
                     .size(),
                 loadsAgain ? 1 : 0);
        // The new load waits for its own answer only once it has started.
        QVERIFY(!rig.signage.isWaitingForAnswer());
    }

    void youTubeLinkLoadsTheEmbed()
    {
        LogCapture log;
        Rig rig(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
        // value(0) gives an empty string when nothing was recorded, so the check fails normally
        // instead of reading past the list. Only the start is compared; the full query has its own
        // test with the load plan.
        QVERIFY(rig.calls.value(0).startsWith(
            QStringLiteral("url http://127.0.0.1:9/embed/dQw4w9WgXcQ?autoplay=1")));
        QVERIFY(log.anyContains(QStringLiteral("[WebViewSignage] Loading direct YouTube embed URL "
                                               "(anti-152/153): http://127.0.0.1:9/embed/dQw4w9WgXcQ")));
    }

    // When the render process ends, the signage drops its page and announces a new generation
    // once. It loads nothing by itself at that point: the content comes back when a new page is
    // attached, as the second load in the shared list shows.
    void renderProcessEndMakesThePageAgain()
    {
        LogCapture log;
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        QSignalSpy generations(&rig.signage, &WebViewSignage::pageGenerationChanged);
        rig.signage.renderProcessEnded(QStringLiteral("KilledTerminationStatus"), 9);
        QCOMPARE(generations.size(), 1);
        QVERIFY(!rig.signage.hasPage());
        QVERIFY(log.anyContains(
            QStringLiteral("Web render process ended (KilledTerminationStatus, exit code 9)")));
        rig.signage.attachPage(std::make_unique<FakePage>(&rig.calls));
        QCOMPARE(rig.calls.count(QStringLiteral("url http://127.0.0.1:9/a")), 2);
    }

    // Capture devices, the screen and the position are refused, while protected media is granted
    // because DRM playback depends on it.
    void permissions_data()
    {
        QTest::addColumn<QString>("feature");
        QTest::addColumn<bool>("granted");
        QTest::newRow("camera") << QStringLiteral("MediaVideoCapture") << false;
        QTest::newRow("microphone") << QStringLiteral("MediaAudioCapture") << false;
        QTest::newRow("screen") << QStringLiteral("DesktopVideoCapture") << false;
        QTest::newRow("position") << QStringLiteral("Geolocation") << false;
        QTest::newRow("protected media") << QStringLiteral("ProtectedMediaIdentifier") << true;
    }
    void permissions()
    {
        QFETCH(QString, feature);
        QFETCH(bool, granted);
        Rig rig(QStringLiteral("http://127.0.0.1:9/a"));
        QCOMPARE(rig.signage.permissionRequested(QUrl(QStringLiteral("http://127.0.0.1:9")), feature),
                 granted);
    }

    // With no engine the signage wants no page and shows the fixed message for that case. The
    // retry countdown may run out, but it cannot change the outcome.
    void withoutAnEngineTheErrorViewStays()
    {
        LogCapture log;
        ManualClock clock;
        FakeWebViewEngine engine;
        engine.failure = QStringLiteral("no engine here");
        // Both views below use this one object, which is how they share the result of the first
        // attempt.
        WebEngineAvailability availability(engine);
        WebViewSignage signage(QStringLiteral("http://127.0.0.1:9/a"), std::nullopt, 0,
                               {.clock = clock, .loadSettings = kSettings, .engine = &availability});
        QVERIFY(!signage.wantsPage());
        QVERIFY(signage.hasError());
        QCOMPARE(signage.errorMessage(), WebEngineAvailability::unavailableMessage());
        // Both calls come from the first view: registration is tried a second time before the
        // engine counts as unavailable.
        QCOMPARE(engine.registerCalls, 2);
        QVERIFY(log.anyContains(
            QStringLiteral("[WebViewSignage] WebKit platform register note: no engine here")));
        // Asked once per process: a second view and a retry do not try again.
        WebViewSignage second(QString(), std::nullopt, 0,
                              {.clock = clock, .loadSettings = kSettings, .engine = &availability});
        // This is the moment when the first view's retry falls due; the unchanged count shows that
        // it does not register again.
        clock.advanceBy(15000);
        QCOMPARE(engine.registerCalls, 2);
        QVERIFY(signage.hasError());
    }
};

// Nothing is drawn here, so a QCoreApplication without a display will do.
QTEST_GUILESS_MAIN(tst_WebViewSignage)
#include "tst_web_view_signage.moc"
