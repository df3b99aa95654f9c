// The player's item view factory for web content: web items, the live stream as a page and the web
// zones of a split screen are WebItem pages on the process-wide profile, loading from the simulator on
// loopback. Real pages in the real engine, on a private Xvfb.
#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "PlayerItemViews.h"
#include "SampleContent.h"
#include "WebTestPages.h"
#include "adapters/WebEngineViewEngine.h"
#include "items/ItemViewRequest.h"
#include "items/WebItem.h"
#include "items/zones/MultiZoneLayout.h"
#include "items/zones/ZoneMediaSlot.h"
#include "media/image/SignageNetworkImage.h"
#include "media/web/WebProfile.h"
#include "model/LiveIndicator.h"
#include "model/PlaylistItem.h"
#include "shell/AppContext.h"
#include "shell/FontSetup.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWebEngineProfile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineCookieStore>

using nlohmann::ordered_json;

class TestWebViewsWiring : public QObject {
    Q_OBJECT

    // The player's item views with the embed endpoint on the simulator, so nothing can leave loopback.
    struct Player : PlayerItemViews {
        explicit Player(ManagementSimulator& simulator)
            : PlayerItemViews([&simulator](AppContext& context) {
                const QString endpoint = simulator.url(QStringLiteral("/embed/")).toString();
                context.setWebLoadSettings({.embedEndpoint = endpoint,
                                            .hosts = {.videoHost = QStringLiteral("yt.invalid"),
                                                      .shortHost = QStringLiteral("ytshort.invalid")}});
            })
        {
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_simulator.start());
        WebTestPages::install(m_simulator, m_simulator.baseUrlText());
    }

    void webKindsGetAPage_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<ItemViewKind::Value>("kind");
        QTest::newRow("web item") << false << QStringLiteral("web_5") << ItemViewKind::Web;
        QTest::newRow("live stream as a page")
            << true << QStringLiteral("live_web_") << ItemViewKind::LiveWeb;
    }
    void webKindsGetAPage()
    {
        QFETCH(bool, live);
        QFETCH(QString, identity);
        QFETCH(ItemViewKind::Value, kind);
        Player player(m_simulator);
        const QString url = m_simulator.url(WebTestPages::kPagePath).toString();
        ItemViewRequest request;
        if (live) {
            request = liveViewRequestFor(LiveIndicator(true, QStringLiteral("top_left"), true,
                                                       QStringLiteral("live"), url, QStringLiteral("web")));
            identity += url;
        } else {
            const PlaylistItem item(5, QStringLiteral("web"), QStringLiteral("board"), url, 10, nullptr);
            request = itemViewRequestFor(item, QString(), {});
        }
        QCOMPARE(request.kind, kind);
        std::unique_ptr<ItemView> view(player.factory->create(request, nullptr));
        auto* web = qobject_cast<WebItem*>(view.get());
        QVERIFY(web);
        QCOMPARE(web->identity(), identity);
        QCOMPARE(web->signage()->url(), url);
        QCOMPARE(web->signage()->refreshSeconds(), 0);
        QVERIFY(web->signage()->wantsPage());
        QCOMPARE(web->signage()->profileObject(),
                 static_cast<QObject*>(player.context.webProfile().profile()));
    }

    // A web zone asks the same factory for its page: the page shows in its slot beside a picture, a
    // text card and a placeholder, as the player draws a 2 x 2 split screen.
    void splitScreenWebZoneShowsThePage()
    {
        FontSetup::installBundledFonts();
        Player player(m_simulator);
        // The picture comes from another host (127.0.0.2): addresses on 127.0.0.1 would be taken for the
        // player's own server, which this fixture never made, and sent to the default server address.
        ManagementSimulator pictureHost;
        QVERIFY(pictureHost.start(0, QHostAddress(QStringLiteral("127.0.0.2"))));
        const QString picturePath = QStringLiteral("/files/zone-picture.png");
        pictureHost.addFile(picturePath, SampleContent::generatedImage(1, QSize(1280, 720), "PNG"),
                            "image/png");
        const QUrl pictureUrl = pictureHost.url(picturePath);
        ordered_json zones = ordered_json::array();
        zones.push_back({{"id", 1},
                         {"type", "web"},
                         {"title", "لوحة الويب"},
                         {"url", m_simulator.url(WebTestPages::kPagePath).toString().toStdString()}});
        zones.push_back({{"id", 2},
                         {"type", "image"},
                         {"title", "الصورة"},
                         {"url", pictureUrl.toString().toStdString()}});
        zones.push_back({{"id", 3},
                         {"type", "text"},
                         {"title", "تنبيه"},
                         {"custom_content", {{"body", "يرجى الالتزام بالهدوء"}, {"duration", 8}}}});
        ItemViewRequest request;
        request.kind = ItemViewKind::Split;
        request.identity = QStringLiteral("split_9");
        request.serverBaseUrl = m_simulator.baseUrlText();
        request.sourceMap = {{"id", 9},
                             {"title", "split"},
                             {"duration", 30},
                             {"custom_content", {{"layout", "split_4_grid"}, {"zones", zones}}}};
        std::unique_ptr<ItemView> layout(player.factory->create(request, nullptr));
        QVERIFY(qobject_cast<MultiZoneLayout*>(layout.get()));

        QQuickView window;
        window.setResizeMode(QQuickView::SizeRootObjectToView);
        window.setInitialProperties({{QStringLiteral("view"), QVariant::fromValue(layout.get())}});
        window.setSource(layout->viewUrl());
        window.resize(1920, 1080);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        WebItem* page = nullptr;
        for (ZoneMediaSlot* slot : layout->findChildren<ZoneMediaSlot*>()) {
            if (auto* web = qobject_cast<WebItem*>(slot->contentView()))
                page = web;
        }
        QVERIFY(page);
        QCOMPARE(page->signage()->refreshSeconds(), 0);
        QSignalSpy shown(page->signage(), &WebViewSignage::pageShown);
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 1, 20000);
        QVERIFY(!page->signage()->hasError());
        // Items made by views hang below their visual parents, not always below their QObject parents.
        const auto pictureReady = [&window] {
            QList<QQuickItem*> pending{window.contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem* item = pending.takeFirst();
                if (auto* picture = qobject_cast<SignageNetworkImage*>(item))
                    return picture->status() == SignageNetworkImage::Status::Ready;
                pending.append(item->childItems());
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pictureReady(), 10000);
        // The picture fades in and the card moves in on the player's clock; then the window shows the
        // page's gradient (dark blue at the top left) and the picture's warm colours beside it.
        player.platform.clock.advanceBy(2000);
        QImage shot;
        const auto drawn = [&window, &shot] {
            shot = window.grabWindow();
            const QColor page = shot.pixelColor(shot.width() / 8, shot.height() / 4);
            const QColor picture = shot.pixelColor(shot.width() * 5 / 8, shot.height() / 16);
            return page.blue() > page.red() + 40 && picture.red() > picture.blue() + 40;
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(), 10000);
        const QByteArray dir = qgetenv("VELQUOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(
                shot.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("web-zone-split.png"))));
    }

    void clearingTheProfileForgetsItsCookies()
    {
        Player player(m_simulator);
        const QString path = QStringLiteral("/web/cookie.html");
        SimulatedResponse withCookie = SimulatedResponse::raw(200, "text/html", "<h1>cookie</h1>");
        withCookie.headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("visit=1; Max-Age=3600; Path=/")));
        m_simulator.setRoute("GET", path, withCookie);
        const PlaylistItem item(6, QStringLiteral("web"), QStringLiteral("c"),
                                m_simulator.url(path).toString(), 10, nullptr);
        auto show = [&] {
            std::unique_ptr<ItemView> view(
                player.factory->create(itemViewRequestFor(item, QString(), {}), nullptr));
            QQuickView window;
            window.setInitialProperties({{QStringLiteral("view"), QVariant::fromValue(view.get())}});
            window.setSource(view->viewUrl());
            window.resize(640, 360);
            window.show();
            auto* web = qobject_cast<WebItem*>(view.get());
            QSignalSpy shown(web->signage(), &WebViewSignage::pageShown);
            // A load started while the engine still clears its cache can be lost inside the engine: the
            // view loads it again once the server has not answered for its time on the player's clock.
            if (QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000))
                return true;
            player.platform.clock.advanceBy(WebViewSignage::kAnswerTimeoutSeconds * 1000);
            return QTest::qWaitFor([&] { return !shown.isEmpty(); }, 20000);
        };
        QVERIFY(show());
        QVERIFY(show());
        QVERIFY(m_simulator.requestsTo(path).last().header("Cookie").contains("visit=1"));
        // Cookies go on the engine's own thread; the store says when the visit's cookie is gone.
        QSignalSpy removed(player.context.webProfile().profile()->cookieStore(),
                           &QWebEngineCookieStore::cookieRemoved);
        player.context.webProfile().clear();
        QTRY_VERIFY_WITH_TIMEOUT(!removed.isEmpty(), 10000);
        QVERIFY(show());
        QVERIFY(!m_simulator.requestsTo(path).last().header("Cookie").contains("visit=1"));
    }

private:
    ManagementSimulator m_simulator;
};

int main(int argc, char* argv[])
{
    WebEngineViewEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    TestWebViewsWiring test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_views_wiring.moc"
