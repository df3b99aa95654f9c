/*
 * Drives the player's QML views against a simulated management server and checks what a viewer, a
 * key press or a screen reader would meet. Tests build their own PlayerView from a configuration
 * (or from none, for the waiting view), load it at a window size, let it settle and then look up
 * items by object name. Two kinds of time are at work: countdowns and pauses follow a clock the
 * test moves by hand, while picture loading, focus and layout run on real time and are polled with
 * the QTRY macros. Load therefore comes before settling, and settling before anything that relies
 * on the configuration having arrived.
 */
#include "AccessibilityReading.h"
#include "PlayerView.h"
#include "SampleContent.h"
#include "adapters/QuickWindowControl.h"
#include "cache/MediaCache.h"
#include "items/ContentLayer.h"
#include "items/announcement/AnnouncementCard.h"
#include "player/BrandWatermark.h"
#include "player/PlayerScreen.h"
#include "player/PlayerWaiting.h"
#include "player/SettingsEntry.h"
#include "screens/ChangePinDialog.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerSilenceDialog.h"
#include "screens/SettingsPanel.h"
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

// Gives each picture a name that carries its window size, so runs of one view at several sizes
// don't overwrite each other: "announcement", 900 and 380 become "announcement-900x380.png". The
// name is read as Latin-1, so keep it to plain ASCII.
QString shotName(const char* what, int width, int height)
{
    return QStringLiteral("%1-%2x%3.png").arg(QString::fromLatin1(what)).arg(width).arg(height);
}

// Builds a new value on each call, so a test may replace its items or add a layout without
// touching the others. The extra pair of braces after "items" matters: it makes a list holding one
// object, where one pair fewer would turn the item's own fields into the value of "items".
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
    // QTest drops the warning filter when a test function ends, so it is set again here, which
    // runs before each test and each data row. The pattern matches only our own resource path;
    // warnings from elsewhere don't fail the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Velquor/"))); }

    void waitingView()
    {
        // With no configuration to deliver, the player has nothing to show and stays in its
        // waiting view.
        PlayerView view(std::nullopt);
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        QVERIFY(view.advance(3000));
        QVERIFY(view.visible("playerWaiting"));
        QVERIFY(!view.visible("playerContent"));
        // The countdown starts at 60, so the 3000 ms moved above leave 57. The label is checked as
        // well, since the number in the object and the text on screen could drift apart.
        QCOMPARE(view.player->waiting()->countdownSeconds(), 57);
        QVERIFY(view.property("countdownText", "text").toString().contains(u"(57 ثانية)"));
        QVERIFY(view.visible("checkSyncButton"));
        QVERIFY(view.visible("restartNowButton"));
        view.ui.grab(shotName("player-waiting", 1920, 1080));
    }

    void serverSilenceDialog()
    {
        PlayerView view(std::nullopt);
        QVERIFY(view.ui.load(1920, 1080));
        // Moves through the whole countdown in one step; its end is what opens the dialog, without
        // any button being pressed.
        QVERIFY(view.advance(60'000));
        QVERIFY(view.player->isDialogOpen());
        QVERIFY(view.visible("startOverButton"));
        QVERIFY(view.visible("keepWaitingButton"));
        QCOMPARE(view.property("silenceMessage", "text").toString(), PlayerScreen::kSilenceMessage);
        view.ui.grab(shotName("server-silence", 1920, 1080));
        // In a small window the dialog's buttons still fit inside it.
        view.ui.resize(900, 600);
        // Looks the button up again on each call and gives false while it can't be found, so the
        // polling below may run before the layout has followed the resize. The whole rectangle has
        // to lie within the window: a button cut off by one edge fails.
        const auto buttonInside = [&view] {
            const QQuickItem* button = view.item("startOverButton");
            return button &&
                   QRectF(0, 0, 900, 600)
                       .contains(button->mapRectToScene(QRectF(0, 0, button->width(), button->height())));
        };
        QTRY_VERIFY(buttonInside());
        view.ui.grab(shotName("server-silence", 900, 600));
    }

    void imageItem()
    {
        PlayerView view(SampleContent::screenConfiguration(
            1, {QStringLiteral("/media/sample-1.png"), QStringLiteral("/media/sample-2.jpg")}, QString()));
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        QVERIFY(view.player->showsContent());
        QCOMPARE(view.player->contentLayer()->currentView()->identity(), QStringLiteral("media_1"));
        // The picture and its fade-in are the image loader's, on real time.
        QTRY_VERIFY(view.pictureShown());
        QVERIFY(view.visible("settingsButton"));
        // The watermark, bright while online, sits in the bottom right corner clear of the edges.
        QQuickItem* mark = view.item("brandWatermark");
        QVERIFY(mark && mark->isVisible());
        QTRY_COMPARE(mark->opacity(), 0.85);
        // Maps the mark's rectangle to the scene anew on each call, because its place can still
        // change while the checks below poll it.
        const auto place = [mark] {
            return mark->mapRectToScene(QRectF(0, 0, mark->width(), mark->height()));
        };
        // The expected edge comes from the watermark's own margin, not from a fixed number, so
        // changing the margin needs no change here: a side margin of 40 would put the right edge
        // at 1880.
        QTRY_COMPARE(place().right(), 1920.0 - view.player->watermark()->sideMargin());
        QTRY_COMPARE(place().bottom(), 1080.0 - view.player->watermark()->bottomMargin());
        view.ui.grab(shotName("player-image", 1920, 1080));

        // Without a network the watermark dims.
        view.ui.platform.connectivity.setLinkType(ConnectivityMonitor::LinkType::None);
        QTRY_COMPARE(mark->opacity(), 0.34);
        view.ui.grab(shotName("player-image-offline", 1920, 1080));
    }

    // A restart with the server gone: the stored configuration plays at once from the cached files.
    void offlineStartPlaysFromTheCache()
    {
        const QString picture = QStringLiteral("/media/sample-1.png");
        PlayerView view(SampleContent::screenConfiguration(1, {picture}, QString()));
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        // The cache is asked by full address, so the path is first resolved against the simulator.
        // The picture has to be in the cache before the server stops, or the restarted player
        // would have no file to play.
        const QString url = view.simulator.url(picture).toString();
        QTRY_VERIFY(view.ui.context->mediaCache().isCached(url, true));

        view.simulator.stop();
        // The second player screen comes from the same factory and context as the first, so it
        // meets the stored configuration and cached files that a restarted program would find.
        PlayerScreen* restarted = view.ui.screens->createPlayerScreen();
        view.ui.pages->replace(restarted);
        QTRY_VERIFY(restarted->isStarted());
        // Checked without polling on purpose: content must be there as soon as the screen has
        // started, not after a failed request to the stopped server.
        QVERIFY(restarted->showsContent());
        QVERIFY(!view.visible("playerWaiting"));
        QCOMPARE(restarted->contentLayer()->currentView()->identity(), QStringLiteral("media_1"));
        QTRY_VERIFY(view.pictureShown());
        view.ui.grab(shotName("offline-start", 1920, 1080));
    }

    void announcementCard_data()
    {
        // The column names must match the QFETCH names in the test. Only the 900x380 row expects
        // the compact layout; the portrait row is narrower than full HD and still expects the full
        // one.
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
        // The cast gives null when the current view is of another type, and the check after it
        // ends the test before the pointer is used.
        auto* card = qobject_cast<AnnouncementCard*>(view.player->contentLayer()->currentView());
        QVERIFY(card);
        // Moves the clock past the card's fade-in. The fade is compared below without polling, so
        // it has to be complete by then.
        QVERIFY(view.advance(4000));
        QTRY_COMPARE(card->layout()->isCompact(), compact);
        QCOMPARE(card->fadeIn(), 1.0);
        view.ui.grab(shotName("announcement", width, height));
    }

    // A screen reader, or an automated check of what is on screen, reads the announcement's badge, title
    // and body under their own words, as it reads the operator screens; a text zone's card the same.
    void announcementIsReadOnTheAccessibilityBus_data()
    {
        // The configuration travels as JSON text, a type the data table can carry and print, and
        // the test parses it back.
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QStringList>("texts");
        const Json announcement = announcementOnly();
        // The expected texts are taken from the same JSON the player receives, so a changed
        // wording can't leave the row behind. The reference points into the local value above and
        // is good only while that lives.
        const Json& content = announcement["playlist"]["items"][0]["custom_content"];
        QTest::newRow("announcement item")
            << QByteArray::fromStdString(announcement.dump()) << 1
            << QStringList{QString::fromStdString(content["badge_text"]),
                           QString::fromStdString(content["title"]), QString::fromStdString(content["body"])};
        Json zones = announcementOnly();
        // Replaces the single announcement with a split screen of two text zones. The first has a
        // title, a body and a badge, the second only a title, which makes the two cards and four
        // texts the row expects. Json::array keeps the one item inside a list.
        zones["playlist"]["items"] = Json::array(
            {{{"id", 40},
              {"type", "split_screen"},
              {"duration", 20},
              {"custom_content",
               {{"layout", "split_2_horizontal"},
                {"zones",
                 {{{"id", 1},
                   {"type", "text"},
                   {"custom_content",
                    {{"title", "مواعيد العمل"}, {"body", "من التاسعة صباحاً"}, {"badge", "تنبيه"}}}},
                  {{"id", 2}, {"type", "text"}, {"custom_content", {{"title", "ترحيب"}}}}}}}}}});
        QTest::newRow("text zones") << QByteArray::fromStdString(zones.dump()) << 2
                                    << QStringList{QStringLiteral("مواعيد العمل"),
                                                   QStringLiteral("من التاسعة صباحاً"),
                                                   QStringLiteral("تنبيه"), QStringLiteral("ترحيب")};
    }
    void announcementIsReadOnTheAccessibilityBus()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(int, cards);
        QFETCH(QStringList, texts);
        PlayerView view(Json::parse(configuration.toStdString()));
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        QVERIFY(view.advance(4000));
        const AccessibilityReading reading(view.ui.window());
        int shownCards = 0;
        // Each card is read a second time on its own, so a text missing from the bus is reported
        // for the card that shows it.
        for (QQuickItem* item : reading.shown) {
            if (item->objectName() != u"announcementCard")
                continue;
            ++shownCards;
            const AccessibilityReading card(view.ui.window(), item);
            QVERIFY2(card.unreadTexts().isEmpty(), qPrintable(card.unreadTexts().join(u'\n')));
        }
        // Without this count the test could pass with no card at all, because the check inside the
        // loop would never run.
        QCOMPARE(shownCards, cards);
        for (const QString& text : texts)
            QVERIFY2(reading.hasVisible(QAccessible::StaticText, text), qPrintable(text));
        // Both rows run this function at the same size, so the number of cards picks the name and
        // keeps the second picture from replacing the first.
        view.ui.grab(shotName(cards == 1 ? "announcement-read" : "text-zones-read", 1920, 1080));
    }

    void menuKeyOpensThePinLockThroughTheWindow()
    {
        PlayerView view(announcementOnly());
        QVERIFY(view.ui.load(1280, 720));
        QVERIFY(view.settle());
        // A key sent before the content has focus would miss it, so the test waits for focus. The
        // key then goes to the window rather than to an item, which puts the real focus path under
        // test.
        QTRY_VERIFY(view.keysReachContent());
        QTest::keyClick(view.ui.window(), Qt::Key_Menu);
        QTRY_VERIFY(qobject_cast<PinLockDialog*>(view.ui.pages->currentScreen()));
    }

    // Both ways in (the Menu key and the settings button) lead through the PIN lock to the panel, which
    // reaches the PIN change; once the panel is closed, the Menu key works again.
    void settingsEntryLeadsThroughThePinLockToThePanel_data()
    {
        QTest::addColumn<bool>("useButton");
        QTest::newRow("menu key") << false;
        QTest::newRow("settings button") << true;
    }
    void settingsEntryLeadsThroughThePinLockToThePanel()
    {
        QFETCH(bool, useButton);
        PlayerView view(announcementOnly());
        QVERIFY(view.ui.load(1280, 720));
        QVERIFY(view.settle());
        QTRY_VERIFY(view.keysReachContent());
        if (useButton) {
            auto* button = qobject_cast<QQuickItem*>(view.ui.findItem(QStringLiteral("settingsButton")));
            QVERIFY(button && button->isVisible());
            // The click needs window coordinates, so the button's centre is mapped out of its own:
            // a 40x40 button placed at (1200, 20) is clicked at (1220, 40).
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(view.ui.window(), Qt::LeftButton, {}, centre.toPoint());
        } else {
            QTest::keyClick(view.ui.window(), Qt::Key_Menu);
        }
        QTRY_VERIFY(qobject_cast<PinLockDialog*>(view.ui.pages->currentScreen()));
        // Typing has to wait until the field exists and has focus, or the first digits would be
        // lost. The first half of the condition guards the second while the field is missing.
        QTRY_VERIFY(view.item("lockPinField") && view.item("lockPinField")->hasActiveFocus());
        for (const char key : {'4', '6', '3', '9'})
            QTest::keyClick(view.ui.window(), key);
        QTest::keyClick(view.ui.window(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<SettingsPanel*>(view.ui.pages->currentScreen()));
        // Fetched only after the wait above has seen the panel, so the pointer isn't null. The
        // pointer is also kept to show later that the same panel comes back.
        auto* panel = qobject_cast<SettingsPanel*>(view.ui.pages->currentScreen());
        QTRY_VERIFY(!panel->isLoading());
        // One open dialog means the PIN lock has gone and only the panel is left; a lock left
        // underneath would make it two.
        QCOMPARE(view.ui.pages->dialogCount(), 1);

        panel->changePin();
        auto* change = qobject_cast<ChangePinDialog*>(view.ui.pages->currentScreen());
        QVERIFY(change);
        // Cancelling must uncover the very panel opened before, compared by pointer, not a newly
        // made one.
        change->cancel();
        QTRY_COMPARE(view.ui.pages->currentScreen(), panel);

        panel->closePanel();
        // Closing takes a while, so both the dialog count and the focus are polled before the next
        // key. That key must lead to the PIN lock again, not straight back to the panel.
        QTRY_COMPARE(view.ui.pages->dialogCount(), 0);
        QTRY_VERIFY(view.keysReachContent());
        QTest::keyClick(view.ui.window(), Qt::Key_Menu);
        QTRY_VERIFY(qobject_cast<PinLockDialog*>(view.ui.pages->currentScreen()));
    }

    // The heartbeat's silent update commands reach the one update service the factory hands the player.
    void heartbeatUpdateCommandReachesTheUpdateService()
    {
        PlayerView view(announcementOnly());
        // Offered before the view loads, so that it is waiting when the player first talks to the
        // server. The operation and release numbers differ (5 and 2), so a report that mixes them
        // up fails.
        view.simulator.setOtaUpdate(Json{{"operation_id", 5},
                                         {"release_id", 2},
                                         {"version_name", "9.0.0"},
                                         {"version_code", 900},
                                         {"download_url", "/files/player-9.apk"}});
        QVERIFY(view.ui.load(1280, 720));
        // Accepts one report or more, since further progress may follow the first; the first is
        // the one examined. Reading its fields with defaults turns a missing one into a failed
        // comparison instead of an exception.
        QTRY_VERIFY(view.simulator.requestCount(ManagementSimulator::kOtaProgressPath) >= 1);
        const Json report =
            view.simulator.requestsTo(ManagementSimulator::kOtaProgressPath).value(0).jsonBody();
        QCOMPARE(report.value("stage", ""), "acknowledged");
        QCOMPARE(report.value("operation_id", 0), 5);
    }

    void startOverEmptiesTheMediaCacheAndLeadsToTheServerAddressPage()
    {
        PlayerView view(SampleContent::screenConfiguration(
            1, {QStringLiteral("/media/sample-1.png"), QStringLiteral("/media/sample-2.jpg")}, QString()));
        QVERIFY(view.ui.load(1280, 720));
        QVERIFY(view.settle());
        // The wait below looks for the second picture. Each time it isn't cached yet, the comma
        // expression moves the clock 250 ms and yields false, so the pause between downloads
        // passes while the transfers themselves take real time.
        MediaCache& cache = view.ui.context->mediaCache();
        // The downloads pause 250 ms between files on the clock.
        QTRY_VERIFY(
            cache.isCached(view.simulator.baseUrlText() + QStringLiteral("/media/sample-2.jpg"), true) ||
            (view.ui.platform.clock.advanceBy(250), false));
        // Shows that the cache holds files now; otherwise finding it empty after starting over
        // would prove nothing.
        QVERIFY(!QDir(cache.directory()).entryList(QDir::Files).isEmpty());

        // Opens the silence dialog at once, with no countdown to wait for, even though content is
        // playing.
        view.player->waiting()->restartNow();
        auto* dialog = qobject_cast<ServerSilenceDialog*>(view.ui.pages->currentScreen());
        QVERIFY(dialog);
        // Forgets the traffic so far, so the count at the end covers only what is sent from
        // starting over onwards. It must be zero: the player that was left may not keep asking the
        // server.
        view.simulator.clearRequests();
        dialog->startOver();
        // The page is known by its class name through the meta-object, which needs no header for
        // that class.
        QTRY_COMPARE(QString::fromLatin1(view.ui.pages->currentPage()->metaObject()->className()),
                     QStringLiteral("ServerAddressDialog"));
        QVERIFY(QDir(cache.directory()).entryList(QDir::Files).isEmpty());
        // The device token has to go along with the files, or the player would still hold its old
        // registration.
        QVERIFY(!view.ui.platform.secureStore.stored(PreferenceKeys::deviceToken));
        QTRY_VERIFY(!view.visible("playerContent"));
        view.ui.grab(shotName("after-start-over", 1280, 720));
        QCOMPARE(view.simulator.requests().size(), 0);
    }

    // A configuration for a portrait display on a landscape output: the host's window control turns the
    // whole scene, the content and its overlays with it.
    void portraitConfigurationTurnsTheScene()
    {
        // Declared before the view, which is given its address: locals are destroyed in reverse
        // order, so the control outlives the view.
        QuickWindowControl window;
        Json configuration = announcementOnly();
        configuration["layout"] = {{"orientation", "portrait"}};
        PlayerView view(configuration, QString(), &window);
        QVERIFY(view.ui.load(1920, 1080));
        // The window is handed over only after loading, when there is one to hand over.
        window.setWindow(view.ui.window());
        QVERIFY(view.settle());
        QVERIFY(view.player->showsContent());
        QTRY_COMPARE(window.sceneQuarterTurns(), 1);
        auto* scene = qobject_cast<QQuickItem*>(view.ui.findItem(QStringLiteral("scene")));
        QVERIFY(scene);
        // One quarter turn is 90 degrees, and the scene swaps its sides to fill the output once
        // turned: 1920x1080 becomes 1080x1920.
        QTRY_COMPARE(scene->rotation(), 90.0);
        QCOMPARE(scene->size(), QSizeF(1080, 1920));
        QVERIFY(view.advance(4000));
        view.ui.grab(QStringLiteral("player-portrait-configuration-turned-1920x1080.png"));
    }

    void fitBanner()
    {
        PlayerView view(announcementOnly());
        QVERIFY(view.ui.load(1920, 1080));
        QVERIFY(view.settle());
        QVERIFY(!view.visible("fitBanner"));
        // One step of the cycle both changes the fit and brings up the banner naming it; the text
        // below belongs to that first step.
        view.player->settingsEntry()->cycleVideoFit();
        QTRY_VERIFY(view.visible("fitBanner"));
        QCOMPARE(view.property("fitBanner", "text").toString(),
                 QStringLiteral("توسيع ملء الشاشة بالكامل (تمديد 100%)"));
        view.ui.grab(shotName("fit-banner", 1920, 1080));
        // The banner hides by the platform's clock, so without this step it would stay up however
        // long the test polled.
        view.ui.platform.clock.advanceBy(2400);
        QTRY_VERIFY(!view.visible("fitBanner"));
    }
};

// Brings a full GUI application, which the windows here need. The moc file is included after it
// because the test class is declared in this source file, not in a header.
QTEST_MAIN(TestPlayerViews)
#include "tst_player_views.moc"
