#include "PlayerView.h"
#include "SampleContent.h"
#include "cache/MediaCache.h"
#include "items/ContentLayer.h"
#include "items/announcement/AnnouncementCard.h"
#include "player/PlayerScreen.h"
#include "player/PlayerWaiting.h"
#include "player/SettingsEntry.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerSilenceDialog.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "state/PreferenceKeys.h"
#include "ui/PageStack.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

QString shotName(const char* what, int width, int height)
{
    return QStringLiteral("%1-%2x%3.png").arg(QString::fromLatin1(what)).arg(width).arg(height);
}

Json announcementOnly()
{
    return {{"screen", {{"revision", 1}}},
            {"ticker", {{"enabled", true}, {"position", "bottom"}, {"text", "خبر"}, {"font_size", 22}}},
            {"playlist",
             {{"id", 3},
              {"items",
               {{{"id", 30},
                 {"type", "announcement"},
                 {"title", "Welcome"},
                 {"duration", 10},
                 {"custom_content",
                  {{"title", "أهلاً بكم في المعرض"},
                   {"body", "يسعدنا استقبالكم. تبدأ الجولة الإرشادية كل ساعة من البوابة الرئيسية، والقاعة "
                            "الكبرى مفتوحة حتى العاشرة مساءً."},
                   {"badge_text", "إعلان وتنبيه"},
                   {"badge_color", "#4F46E5"},
                   {"icon", "event"}}}}}}}}};
}

} // namespace

// Renders the player's views through the real QML root and keeps the pictures when
// VELQUOR_SCREENSHOT_DIR is set (they are looked at by eye). Any warning from our QML fails the test.
class TestPlayerViews : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Velquor/"))); }

    void waitingView()
    {
        PlayerView view(std::nullopt);
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        QVERIFY(view.advance(3000));
        QVERIFY(view.visible("playerWaiting"));
        QVERIFY(!view.visible("playerContent"));
        QCOMPARE(view.player->waiting()->countdownSeconds(), 57);
        QCOMPARE(view.ui.grab(shotName("player-waiting", 1920, 1080)), QSize(1920, 1080));
    }

    void serverSilenceDialog()
    {
        PlayerView view(std::nullopt);
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.advance(60'000));
        QVERIFY(view.player->isDialogOpen());
        QVERIFY(view.visible("startOverButton"));
        QCOMPARE(view.ui.grab(shotName("server-silence", 1920, 1080)), QSize(1920, 1080));
        view.ui.resize(900, 600);
        QCOMPARE(view.ui.grab(shotName("server-silence", 900, 600)), QSize(900, 600));
    }

    void imageItem()
    {
        PlayerView view(SampleContent::screenConfiguration(
            1, {QStringLiteral("/media/sample-1.png"), QStringLiteral("/media/sample-2.jpg")}, QString()));
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        QVERIFY(view.player->showsContent());
        QCOMPARE(view.player->contentLayer()->currentView()->identity(), QStringLiteral("media_1"));
        // The picture and its fade-in are the image loader's; give them real time.
        view.ui.settle(1500);
        QVERIFY(view.visible("settingsButton"));
        QCOMPARE(view.ui.grab(shotName("player-image", 1920, 1080)), QSize(1920, 1080));

        // Without a network the watermark dims.
        view.ui.platform.connectivity.setLinkType(ConnectivityMonitor::LinkType::None);
        view.ui.settle(700);
        QCOMPARE(view.ui.grab(shotName("player-image-offline", 1920, 1080)), QSize(1920, 1080));
    }

    // A restart with the server gone: the stored configuration plays at once from the cached files.
    void offlineStartPlaysFromTheCache()
    {
        const QString picture = QStringLiteral("/media/sample-1.png");
        PlayerView view(SampleContent::screenConfiguration(1, {picture}, QString()));
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        const QString url = view.simulator.url(picture).toString();
        QTRY_VERIFY(view.ui.context->mediaCache().isCached(url, true));

        view.simulator.stop();
        PlayerScreen* restarted = view.ui.screens->createPlayerScreen();
        view.ui.pages->replace(restarted);
        QTRY_VERIFY(restarted->isStarted());
        QVERIFY(restarted->showsContent());
        QVERIFY(!view.visible("playerWaiting"));
        QCOMPARE(restarted->contentLayer()->currentView()->identity(), QStringLiteral("media_1"));
        view.ui.settle(1500);
        QCOMPARE(view.ui.grab(shotName("offline-start", 1920, 1080)), QSize(1920, 1080));
    }

    void announcementCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("compact");
        QTest::newRow("full HD") << 1920 << 1080 << false;
        QTest::newRow("zone-sized window") << 900 << 380 << true;
        QTest::newRow("portrait") << 1080 << 1920 << false;
    }
    void announcementCard()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, compact);
        PlayerView view(announcementOnly());
        QVERIFY(view.ui.load(width, height));
        QVERIFY(view.settle());
        auto* card = qobject_cast<AnnouncementCard*>(view.player->contentLayer()->currentView());
        QVERIFY(card);
        QVERIFY(view.advance(4000));
        view.ui.settle(300);
        QCOMPARE(card->layout()->isCompact(), compact);
        QCOMPARE(card->fadeIn(), 1.0);
        QCOMPARE(view.ui.grab(shotName("announcement", width, height)), QSize(width, height));
    }

    void menuKeyOpensThePinLockThroughTheWindow()
    {
        PlayerView view(announcementOnly());
        QVERIFY(view.ui.load(1280, 720));
        QVERIFY(view.settle());
        view.ui.settle(200);
        QTest::keyClick(view.ui.window(), Qt::Key_Menu);
        QTRY_VERIFY(qobject_cast<PinLockDialog*>(view.ui.pages->currentScreen()));
    }

    void startOverEmptiesTheMediaCacheAndLeadsToTheServerAddressPage()
    {
        PlayerView view(SampleContent::screenConfiguration(
            1, {QStringLiteral("/media/sample-1.png"), QStringLiteral("/media/sample-2.jpg")}, QString()));
        QVERIFY(view.ui.load(1280, 720));
        QVERIFY(view.settle());
        MediaCache& cache = view.ui.context->mediaCache();
        // The downloads pause 250 ms between files on the clock.
        QTRY_VERIFY(
            cache.isCached(view.simulator.baseUrlText() + QStringLiteral("/media/sample-2.jpg"), true) ||
            (view.ui.platform.clock.advanceBy(250), false));
        QVERIFY(!QDir(cache.directory()).entryList(QDir::Files).isEmpty());

        view.player->waiting()->restartNow();
        auto* dialog = qobject_cast<ServerSilenceDialog*>(view.ui.pages->currentScreen());
        QVERIFY(dialog);
        view.simulator.clearRequests();
        dialog->startOver();
        QTRY_COMPARE(QString::fromLatin1(view.ui.pages->currentPage()->metaObject()->className()),
                     QStringLiteral("ServerAddressDialog"));
        QVERIFY(QDir(cache.directory()).entryList(QDir::Files).isEmpty());
        QVERIFY(!view.ui.platform.secureStore.stored(PreferenceKeys::deviceToken));
        view.ui.settle(300);
        QCOMPARE(view.ui.grab(shotName("after-start-over", 1280, 720)), QSize(1280, 720));
        QCOMPARE(view.simulator.requests().size(), 0);
    }

    void fitBanner()
    {
        PlayerView view(announcementOnly());
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        view.player->settingsEntry()->cycleVideoFit();
        view.ui.settle(300);
        QCOMPARE(view.ui.grab(shotName("fit-banner", 1920, 1080)), QSize(1920, 1080));
    }
};

QTEST_MAIN(TestPlayerViews)
#include "tst_player_views.moc"
