/*
 * Runs the whole player screen against a simulated server and checks what it shows, requests,
 * stores and releases from its first moment to its closing. What a test arranges before show()
 * shapes the start, because show() puts the player on the page stack, which starts it, and waits
 * for its first answers. Later configurations come either through the sync loop while advance()
 * moves the clock, or straight through applyConfiguration(). Time passes only on the manual clock,
 * so turns and countdowns can be checked to the exact step, while requests travel over the real
 * event loop and are waited for after each step.
 */
#include "EventLoopIdle.h"
#include "LogCapture.h"
#include "PlayerHarness.h"
#include "VideoTestRig.h"
#include "items/ContentLayer.h"
#include "items/SingleMedia.h"
#include "model/ModelTypeError.h"
#include "player/BrandWatermark.h"
#include "player/PlayerOverlays.h"
#include "player/PlayerWaiting.h"
#include "player/PlaylistSequencer.h"
#include "player/SettingsEntry.h"
#include "server/DeviceSyncService.h"
#include "state/VideoFitSetting.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A GET on this path fetches the configuration, and a POST on the one below reports the revision
// being played. Tests fail one or the other to control which way a configuration can arrive.
const QString kSync = ManagementSimulator::kSyncPath;
const QString kHeartbeat = ManagementSimulator::kHeartbeatPath;

// Set as a route, this answers each request until the route is cleared; a test that wants a single
// failure sets repeat to 1 on its copy.
SimulatedResponse serverError()
{
    return SimulatedResponse::json(500, {{"message", "down"}});
}

// When the index changed, on the manual clock, over `ms`.
QList<QPair<qint64, int>> indexChanges(PlayerHarness& h, qint64 ms)
{
    // Each entry holds the time since the call and the new index. The index is sampled every 500
    // ms, so a turn at 5,500 ms is reported exactly, one in between would be rounded up to the
    // next sample, and two turns within one sample would show as one.
    QList<QPair<qint64, int>> changes;
    int last = h.screen().currentIndex();
    // Measured on the monotonic clock, so a test that sets the wall clock wrong does not shift the
    // reported times.
    const qint64 start = h.platform.clock.monotonicMs();
    for (qint64 t = 0; t < ms; t += 500) {
        // An empty list cannot be taken for a pass: the callers here all expect at least one
        // change.
        if (!h.advance(500))
            return {};
        if (h.screen().currentIndex() != last) {
            last = h.screen().currentIndex();
            changes.append({h.platform.clock.monotonicMs() - start, last});
        }
    }
    return changes;
}

// The true time on the manual clock, in milliseconds since the epoch.
qint64 trueNowMs(const PlayerHarness& h, qint64 wallClockOffMs = 0)
{
    // A wall clock 3 s ahead is passed as 3,000 and has that much taken off again; one 2 s behind
    // is passed as -2,000, which adds the 2 s it lacks.
    return h.platform.clock.currentDateTime().toMSecsSinceEpoch() - wallClockOffMs;
}

} // namespace

// Each test builds its own harness with its own simulator, clock, page stack and storage folder,
// so the tests share no state and do not depend on their order.
class TestPlayerScreen : public QObject {
    Q_OBJECT

private slots:
    // --- Start

    void startsOnceShown()
    {
        PlayerHarness h(picturePlaylist({10, 10}));
        // The harness has already built the player, but building it must not start anything; that
        // waits until it is shown.
        QVERIFY(!h.screen().isStarted());
        QVERIFY(h.show());
        QVERIFY(h.screen().isStarted());
        QCOMPARE(h.platform.window.immersiveRequests, 2); // at start and with the configuration
        QCOMPARE(h.updates.attaches, 1);
        QCOMPARE(h.updates.attachedTo, &h.context.api());
        QVERIFY(h.screen().syncService()->isRunning());
        QVERIFY(h.screen().settingsEntry()->isButtonVisible());
        // The start sends one configuration request at revision 0 and one heartbeat. A heartbeat
        // that led to a second download would make this 2.
        QCOMPARE(h.syncRequestsAtRevisionZero(), 1);
        QCOMPARE(h.simulator.requestCount(kHeartbeat), 1);
    }

    void firstConfigurationShowsContent()
    {
        Json configuration = picturePlaylist({10, 10});
        // An interval of 4 s differs from the 5 s beat that other tests here rely on, so the check
        // below can only pass if the value was taken from the layout.
        configuration["layout"] = {{"orientation", "portrait"}, {"sync_interval_seconds", 4}};
        PlayerHarness h(configuration, 6);
        QVERIFY(h.show());
        QVERIFY(h.screen().showsContent());
        QVERIFY(!h.screen().waiting()->isCountdownRunning());
        QVERIFY(!h.screen().waiting()->isRetryPending());
        // picturePlaylist writes revision 1 into the body; the 6 given to the harness is the
        // revision the player must end up with.
        QCOMPARE(h.screen().syncService()->currentRevision(), qint64(6));
        QCOMPARE(h.screen().syncService()->heartbeatIntervalSeconds(), 4);
        QCOMPARE(h.platform.window.lastOrientation, WindowControl::Orientation::Portrait);
        QCOMPARE(h.precachedSizes, QList<int>{2});
        QCOMPARE(h.currentIdentity(), QStringLiteral("media_1"));
        QVERIFY(h.screen().sequencer()->isItemTimerActive());
    }

    void orientationOtherThanPortraitLocksLandscape()
    {
        Json configuration = picturePlaylist({10});
        // The value is compared with its case: "Portrait" is not "portrait" and falls to landscape
        // like other unknown text.
        configuration["layout"] = {{"orientation", "Portrait"}};
        PlayerHarness h(configuration);
        QVERIFY(h.show());
        QCOMPARE(h.platform.window.lastOrientation, WindowControl::Orientation::Landscape);
    }

    // --- The waiting view, the countdown and the retries

    void countdownOpensTheDialogAndKeepWaitingRestartsIt()
    {
        PlayerHarness h;
        // With both routes failing, neither the first request nor the sync loop can bring a
        // configuration, so the countdown runs out. The first request and its retries at 10, 20,
        // 30, 40, 50 and 60 s make the seven counted below.
        h.simulator.setRoute("GET", kSync, serverError());
        h.simulator.setRoute("POST", kHeartbeat, serverError());
        // Connected before show(), so a signal sent at the start would be counted as well.
        QSignalSpy ticks(h.screen().waiting(), &PlayerWaiting::countdownChanged);
        QVERIFY(h.show());
        QVERIFY(!h.screen().showsContent());
        QCOMPARE(h.screen().waiting()->countdownSeconds(), 60);
        QCOMPARE(
            h.screen().waiting()->countdownText(),
            QStringLiteral("في حال عدم الاستجابة أو فصل الجهاز، ستظهر خيارات البدء من جديد خلال (60 ثانية)"));

        QVERIFY(h.advance(59'000));
        QCOMPARE(h.screen().waiting()->countdownSeconds(), 1);
        QVERIFY(!h.openSilenceDialog());
        QVERIFY(h.advance(1000));
        QCOMPARE(h.screen().waiting()->countdownSeconds(), 0);
        // One change for each value from 59 down to 0. The starting value of 60 adds none.
        QCOMPARE(ticks.size(), 60);
        ServerSilenceDialog* dialog = h.openSilenceDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->message(), PlayerScreen::kSilenceMessage);
        QVERIFY(!h.screen().waiting()->isCountdownRunning());

        // The first request was retried every 10 seconds meanwhile.
        QCOMPARE(h.syncRequestsAtRevisionZero(), 7);

        dialog->keepWaiting();
        QVERIFY(!h.screen().isDialogOpen());
        QCOMPARE(h.screen().waiting()->countdownSeconds(), 60);
        QVERIFY(h.screen().waiting()->isCountdownRunning());
        // A full new minute is needed to open the dialog again, so keepWaiting() restarted the
        // countdown and did not merely close the dialog.
        QVERIFY(h.advance(60'000));
        QVERIFY(h.openSilenceDialog());

        // A tap outside counts as keep waiting.
        h.openSilenceDialog()->dismiss();
        QCOMPARE(h.screen().waiting()->countdownSeconds(), 60);
        QVERIFY(h.screen().waiting()->isCountdownRunning());
    }

    void firstRequestIsRetriedEveryTenSeconds()
    {
        PlayerHarness h;
        h.simulator.setRoute("GET", kSync, serverError());
        // Revision 0 is what a player without a configuration has, so the loop sees nothing new.
        // Otherwise its own downloads, also sent at revision 0, would be mixed into the counts
        // below.
        h.simulator.setRevision(0); // the heartbeats ask for nothing
        QVERIFY(h.show());
        QCOMPARE(h.syncRequestsAtRevisionZero(), 1);
        QVERIFY(!h.screen().waiting()->isLoading());
        QVERIFY(h.screen().waiting()->isRetryPending());
        // At 9 s nothing has been sent yet; the next second completes the ten and sends the second
        // request.
        QVERIFY(h.advance(9000));
        QCOMPARE(h.syncRequestsAtRevisionZero(), 1);
        QVERIFY(h.advance(1000));
        QCOMPARE(h.syncRequestsAtRevisionZero(), 2);
        QVERIFY(h.advance(10'000));
        QCOMPARE(h.syncRequestsAtRevisionZero(), 3);

        // The server comes back: the retry delivers the configuration and the retries end.
        h.simulator.clearRoute("GET", kSync);
        h.simulator.setConfiguration(picturePlaylist({10}), 1);
        QVERIFY(h.advance(10'000));
        QVERIFY(h.screen().showsContent());
        QVERIFY(!h.screen().waiting()->isRetryPending());
        QVERIFY(h.advance(30'000));
        // Three failed requests and the one that succeeded. Thirty more seconds would have added
        // three if the retries had gone on.
        QCOMPARE(h.syncRequestsAtRevisionZero(), 4);
    }

    void answerWithoutConfigurationKeepsWaitingWithoutRetry()
    {
        PlayerHarness h;
        // The server now answers, but has no configuration to give. That is not a failure, so no
        // retry is armed, while the countdown runs on.
        h.simulator.clearConfiguration();
        QVERIFY(h.show());
        QVERIFY(!h.screen().showsContent());
        QVERIFY(!h.screen().waiting()->isRetryPending());
        QVERIFY(h.screen().waiting()->isCountdownRunning());

        // The sync loop can still deliver it.
        h.simulator.setConfiguration(picturePlaylist({10}), 2);
        // Five seconds bring the next heartbeat, which announces revision 2 and makes the loop
        // download it.
        QVERIFY(h.advance(5000));
        QVERIFY(h.screen().showsContent());
        QVERIFY(!h.screen().waiting()->isCountdownRunning());
        QCOMPARE(h.syncRequestsAtRevisionZero(), 2); // the first request and the loop's download
    }

    void rejectedFirstConfigurationIsRetried()
    {
        // The request itself succeeds, but "yes" is not a boolean, so the configuration is
        // refused. That has to count as a failed request and arm the retry.
        PlayerHarness h(Json{{"clock", {{"enabled", "yes"}}}});
        QVERIFY(h.show());
        QVERIFY(!h.screen().showsContent());
        QVERIFY(h.screen().waiting()->isRetryPending());
    }

    void removedDeviceOnFirstRequest_data()
    {
        QTest::addColumn<bool>("unknownToken");
        QTest::newRow("401") << true;
        QTest::newRow("404") << false;
    }
    void removedDeviceOnFirstRequest()
    {
        QFETCH(bool, unknownToken);
        PlayerHarness h(picturePlaylist({10}));
        // Changed after the harness stored the old token and before the player starts: either the
        // server no longer accepts that token (401) or it no longer has the device (404).
        if (unknownToken)
            h.simulator.setIssuedToken(QStringLiteral("revoked"));
        else
            h.simulator.setDeviceKnown(false);
        QVERIFY(h.show());
        ServerSilenceDialog* dialog = h.openSilenceDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->message(), PlayerScreen::kRemovedMessage);
        QVERIFY(!h.screen().waiting()->isRetryPending());
        // The heartbeat's 401/404 at the same moment does not open a second one.
        QCOMPARE(h.pages.dialogCount(), 1);
    }

    void checkNowAsksAgain()
    {
        PlayerHarness h;
        h.simulator.clearConfiguration();
        QVERIFY(h.show());
        // The clock does not move after this, so the sync loop cannot fetch the new configuration;
        // only checkSyncNow() can.
        h.simulator.setConfiguration(picturePlaylist({10}), 1);
        h.screen().waiting()->checkSyncNow();
        // The loading state has to be set at once, before the event loop has delivered the answer.
        QVERIFY(h.screen().waiting()->isLoading());
        QVERIFY(h.settle());
        QVERIFY(h.screen().showsContent());
    }

    void restartNowShowsTheDefaultTextWhileTheCountdownRuns()
    {
        PlayerHarness h;
        h.simulator.clearConfiguration();
        QVERIFY(h.show());
        QVERIFY(h.advance(15'000));
        h.screen().waiting()->restartNow();
        ServerSilenceDialog* dialog = h.openSilenceDialog();
        QVERIFY(dialog);
        // Asked for by hand, the dialog gets no message and shows its own text, unlike the one
        // opened by the countdown, which is given kSilenceMessage.
        QCOMPARE(dialog->message(), ServerSilenceDialog::kDefaultMessage);
        QVERIFY(!dialog->givenMessage());
        // A second request while the dialog is open must not stack another one on top.
        h.screen().waiting()->restartNow();
        QCOMPARE(h.pages.dialogCount(), 1);
        QVERIFY(h.advance(5000));
        // 60 - 15 - 5 = 40: unlike a dialog opened by the countdown itself, this one leaves the
        // countdown running underneath.
        QCOMPARE(h.screen().waiting()->countdownSeconds(), 40);
    }

    // --- Configurations from the sync loop

    void clockOrTickerChangeLeavesTheItemAndItsTimer()
    {
        PlayerHarness h(picturePlaylist({10, 10}, 1, "old news"));
        QVERIFY(h.show());
        // Kept to compare the pointer later: the same object means that the view was not rebuilt,
        // which an equal identity alone would not prove.
        ItemView* view = h.screen().contentLayer()->currentView();
        QVERIFY(h.advance(4000));

        Json edited = picturePlaylist({10, 10}, 1, "breaking news");
        edited["clock"]["color"] = "#ff0000";
        h.simulator.setConfiguration(edited, 2);
        // Created after the first configuration was applied, so it counts only the new one.
        QSignalSpy applied(h.player, &PlayerScreen::configurationApplied);
        QVERIFY(h.advance(1000)); // the heartbeat at 5 s announces revision 2
        QCOMPARE(applied.size(), 1);
        QCOMPARE(h.screen().syncService()->currentRevision(), qint64(2));
        QCOMPARE(h.screen().configuration()->tickerText(), QStringLiteral("breaking news"));
        QCOMPARE(h.screen().contentLayer()->currentView(), view);
        // The single entry comes from the first configuration. With an unchanged playlist there is
        // nothing to fetch ahead again and nothing to prune.
        QCOMPARE(h.precachedSizes.size(), 1);
        QVERIFY(h.preload.prunes.isEmpty());

        // The item keeps its remaining time: the next one comes 10 s after the start.
        QVERIFY(h.advance(4000));
        // 4 + 1 + 4 = 9 s since the start, so the first item still has one second. A timer
        // restarted by the new configuration at 5 s would also hold here, but not turn at 10 s as
        // checked next.
        QCOMPARE(h.screen().currentIndex(), 0);
        QVERIFY(h.advance(1000));
        QCOMPARE(h.screen().currentIndex(), 1);
    }

    void changedPlaylistKeepsAValidIndexAndRestartsItsTime()
    {
        PlayerHarness h(picturePlaylist({10, 10, 10}));
        QVERIFY(h.show());
        QVERIFY(h.advance(13'000));
        // 13 s in, the second item has played for 3 s and would have 7 s left.
        QCOMPARE(h.screen().currentIndex(), 1);

        // One item fewer, the index still fits: it stays and gets a full new duration.
        h.screen().applyConfiguration(picturePlaylist({20, 20}, 2));
        QCOMPARE(h.screen().currentIndex(), 1);
        QCOMPARE(h.preload.prunes, QList<qsizetype>{2});
        QCOMPARE(h.precachedSizes, (QList<int>{3, 2}));
        // Nothing turns for 19 s, so the 7 s left of the old item were dropped for the new 20 s.
        // The next second ends the item and, with two items, leads back to the first.
        QVERIFY(h.advance(19'000));
        QCOMPARE(h.screen().currentIndex(), 1);
        QVERIFY(h.advance(1000));
        QCOMPARE(h.screen().currentIndex(), 0);
    }

    void indexResetsWhenThePlaylistShrinksBelowIt()
    {
        PlayerHarness h(picturePlaylist({10, 10, 10, 10, 10, 10}));
        QVERIFY(h.show());
        // 40 s at 10 s each are four turns, which gives index 4. That does not exist in the list
        // of three that follows, so playing starts over at 0.
        QVERIFY(h.advance(40'000));
        QCOMPARE(h.screen().currentIndex(), 4);
        h.screen().applyConfiguration(picturePlaylist({10, 10, 10}, 2));
        QCOMPARE(h.screen().currentIndex(), 0);
        QCOMPARE(h.currentIdentity(), QStringLiteral("media_1"));
    }

    void rejectedConfigurationChangesNothing()
    {
        PlayerHarness h(picturePlaylist({10, 10}));
        QVERIFY(h.show());
        // A copy of the text, since the configuration it comes from may be replaced by the call
        // below.
        const QString ticker = h.screen().configuration()->tickerText();
        // "on" is no boolean, so the call throws. It has to do so before anything has been taken
        // over, or the screen would be left with parts of two configurations.
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, h.screen().applyConfiguration(
                                                     Json{{"ticker", {{"enabled", "on"}, {"text", "x"}}}}));
        QCOMPARE(h.screen().configuration()->tickerText(), ticker);
        QCOMPARE(h.currentIdentity(), QStringLiteral("media_1"));
    }

    void liveStreamRunsOverThePlaylistWithItsTimerUnderneath()
    {
        Json configuration = picturePlaylist({10, 10, 10, 10, 10});
        configuration["live_indicator"] = {
            {"enabled", true}, {"is_live", true}, {"stream_url", "/live/stream.m3u8"}};
        PlayerHarness h(configuration);
        QVERIFY(h.show());
        QCOMPARE(h.screen().contentLayer()->mode(), ContentLayer::Live);
        // The stream URL is given without a host, and the identity holds it completed with the
        // server's base address.
        QCOMPARE(h.currentIdentity(), QStringLiteral("live_video_") + h.simulator.baseUrlText() +
                                          QStringLiteral("/live/stream.m3u8"));
        QVERIFY(h.screen().overlays()->isLiveBadgeShown());

        QVERIFY(h.advance(120'000));
        // 120 s are 12 turns of 10 s, and 12 modulo 5 leaves index 2. The timer must therefore
        // have run on under the stream.
        QCOMPARE(h.screen().currentIndex(), 12 % 5);
        QCOMPARE(h.screen().contentLayer()->mode(), ContentLayer::Live);

        // Off air: the playlist is back at once, where the timer brought it.
        configuration["live_indicator"]["is_live"] = false;
        // Index 2 is the item with id 3, since ids start at 1. It appears without a fade because
        // it only comes back from under the stream.
        h.screen().applyConfiguration(configuration);
        QCOMPARE(h.screen().contentLayer()->mode(), ContentLayer::Playlist);
        QCOMPARE(h.currentIdentity(), QStringLiteral("media_3"));
        QVERIFY(!h.screen().contentLayer()->currentView()->fadesIn());
    }

    void emptyPlaylistShowsTheNoticeAndArmsNoTimer()
    {
        Json configuration = picturePlaylist({});
        PlayerHarness h(configuration);
        QVERIFY(h.show());
        // An empty playlist is still a configuration, so the screen leaves the waiting view and
        // shows the notice there.
        QVERIFY(h.screen().showsContent());
        QCOMPARE(h.screen().contentLayer()->mode(), ContentLayer::EmptyNotice);
        QVERIFY(!h.screen().sequencer()->isItemTimerActive());
        h.screen().applyConfiguration(picturePlaylist({7}, 2));
        QCOMPARE(h.screen().contentLayer()->mode(), ContentLayer::Playlist);
        QVERIFY(h.screen().sequencer()->isItemTimerActive());
    }

    void announcementEndsItsItem()
    {
        Json configuration = picturePlaylist({30});
        // The card built for this item ends through the request's onEnded on the manual clock,
        // which has to move the playlist on as a picture's timer does.
        configuration["playlist"]["items"].push_back(
            {{"id", 9}, {"type", "notice"}, {"duration", 6}, {"custom_content", {{"body", "x"}}}});
        PlayerHarness h(configuration);
        QVERIFY(h.show());
        QVERIFY(h.advance(30'000));
        QCOMPARE(h.currentIdentity(), QStringLiteral("text_9"));
        // 30 s of picture and 6 s of notice complete the loop of two items, so the index is 0
        // again.
        QVERIFY(h.advance(6000));
        QCOMPARE(h.screen().currentIndex(), 0);
    }

    // A playlist of one video whose open failed and whose file does not come: its view stays from round
    // to round (same identity), and each round opens the video again until it plays; then it plays on.
    void aFailedVideoIsOpenedAgainWhenItsTurnComesRound()
    {
        // Declared before the harness and so destroyed after it: the views inside the harness use
        // the rig's services.
        VideoTestRig rig;
        // The download of the file fails on every try, so the video can play only if a player
        // opens its address. The rig has a simulator of its own, separate from the one in the
        // harness.
        rig.simulator.setRoute("GET", u"/media/late.mp4"_s, SimulatedResponse::raw(404, "text/html", "late"));
        const QString url = rig.mediaUrl(u"late.mp4"_s);
        const Json configuration = {
            {"playlist",
             {{"id", 1},
              {"items",
               Json::array(
                   {{{"id", 7}, {"type", "video"}, {"duration", 10}, {"url", url.toStdString()}}})}}}};
        // The builder replaces the placeholder views, so that a real SingleMedia asks the rig for
        // its players.
        PlayerHarness h(configuration, 1,
                        [&rig](const ItemViewRequest& request, QObject* parent) -> ItemView* {
                            return new SingleMedia(request.kind, request.identity, request.url,
                                                   request.isVideo, request.onEnded, rig.services(), parent);
                        });
        // Fails the newest open. The entry is tested first because it may no longer point to a
        // player.
        const auto failTheOpen = [&rig] {
            if (FakeVideoPlayer* opening = rig.fakePlayers.last())
                opening->finishInitialize(u"Server does not support seeking."_s);
        };
        QVERIFY(h.show());
        // A QPointer becomes null when its object is deleted, so a view that was replaced would be
        // noticed in the comparison below.
        QPointer<ItemView> view = h.screen().contentLayer()->currentView();
        QVERIFY(qobject_cast<SingleMedia*>(view));
        QCOMPARE(rig.fakePlayers.size(), 1);
        failTheOpen();

        // With one item of 10 s, each round ends on the same index. Round 1 finds one player at
        // 9,999 ms and two at 10,000 ms; round 2 goes from two to three in the same way.
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(h.advance(9999));
            QCOMPARE(rig.fakePlayers.size(), round);
            QVERIFY(h.advance(1));
            QCOMPARE(h.screen().currentIndex(), 0);
            QCOMPARE(h.screen().contentLayer()->currentView(), view.data());
            QCOMPARE(rig.fakePlayers.size(), round + 1);
            // Only the second open is failed here. The third is left pending, so that it can
            // succeed below.
            if (round == 1)
                failTheOpen();
        }
        FakeVideoPlayer* player = rig.fakePlayers.last();
        QVERIFY(player);
        // The third open succeeds, and the view that has been there since the start has to take
        // this player over and play it.
        player->finishInitialize({}, 60000);
        auto* media = qobject_cast<SingleMedia*>(view);
        QCOMPARE(media->currentPlayer(), player);
        QVERIFY(player->playing);
        // One more complete turn with the video playing: still three players, so a video that
        // plays is not opened again.
        QVERIFY(h.advance(10000));
        QCOMPARE(rig.fakePlayers.size(), 3);
        QCOMPARE(media->currentPlayer(), player);
    }

    void layersFollowTheConfiguration_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("ticker");
        QTest::newRow("plain screen") << QByteArray("{}") << false << true << true;
        QTest::newRow("active emergency with its alert hides the overlays")
            << QByteArray(R"({"emergency":{"is_active":true}})") << true << false << false;
        QTest::newRow("clock switched off")
            << QByteArray(R"({"clock":{"enabled":false}})") << false << false << true;
    }
    void layersFollowTheConfiguration()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, emergency);
        QFETCH(bool, clock);
        QFETCH(bool, ticker);
        Json configuration = picturePlaylist({10}, 1, "news");
        // Kept in a named object because items() only refers to it; called on a temporary, the
        // loop would read a destroyed value.
        const Json overrides = Json::parse(extra.toStdString());
        // Each key replaces the whole member and is not merged into it: the row that switches the
        // clock off also drops its colour.
        for (const auto& [key, value] : overrides.items())
            configuration[key] = value;
        PlayerHarness h(configuration);
        QVERIFY(h.show());
        QCOMPARE(h.screen().overlays()->isEmergencyShown(), emergency);
        QCOMPARE(h.screen().overlays()->isClockShown(), clock);
        QCOMPARE(h.screen().overlays()->isTickerShown(), ticker);
    }

    // --- The server-silence dialog over content, and starting over

    void removedDeviceWhilePlayingKeepsContentOnKeepWaiting()
    {
        PlayerHarness h(picturePlaylist({10, 10}));
        QVERIFY(h.show());
        // The device keeps its old token, so the next heartbeat, at 5 s, is answered with 401.
        h.simulator.setIssuedToken(QStringLiteral("revoked"));
        QVERIFY(h.advance(5000));
        ServerSilenceDialog* dialog = h.openSilenceDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->message(), PlayerScreen::kRemovedMessage);
        // Further 401s while it is open open nothing more.
        QVERIFY(h.advance(5000));
        // Now 10 s in, a second heartbeat has been refused while the first dialog was still open.
        QCOMPARE(h.pages.dialogCount(), 1);
        dialog->keepWaiting();
        QVERIFY(h.screen().showsContent());
        // With content on screen there is nothing to count down to, so keepWaiting() only closes
        // the dialog here.
        QVERIFY(!h.screen().waiting()->isCountdownRunning());
        // The first item ended at 10 s, so the playlist went on under the dialog.
        QCOMPARE(h.screen().currentIndex(), 1);
        // The next 401 opens it again.
        QVERIFY(h.advance(5000));
        QVERIFY(h.openSilenceDialog());
    }

    void startOverClearsCacheAndTokenWithoutAnyRequest()
    {
        PlayerHarness h(picturePlaylist({10, 10}));
        QVERIFY(h.show());
        QVERIFY(h.advance(2000));
        h.screen().waiting()->restartNow();
        ServerSilenceDialog* dialog = h.openSilenceDialog();
        QVERIFY(dialog);
        // Forgets the requests sent so far, so that the count at the end covers only what follows
        // startOver().
        h.simulator.clearRequests();

        dialog->startOver();
        // Checked without any waiting: the loop and the item timer have to stop within the call,
        // before the token is removed, or a late heartbeat could still go out.
        QVERIFY(!h.screen().syncService()->isRunning());
        QVERIFY(!h.screen().sequencer()->isItemTimerActive());
        QCOMPARE(h.storageClears, 1);
        // Leaving for the next page takes the event loop, hence the retrying comparison. The token
        // must be gone from the secure store, the preferences and memory by the time that page is
        // there.
        QTRY_COMPARE(h.pages.currentPage()->objectName(), QStringLiteral("serverAddress"));
        QVERIFY(!h.platform.secureStore.stored(PreferenceKeys::deviceToken));
        QVERIFY(!h.platform.preferences.value(PreferenceKeys::deviceToken));
        QVERIFY(h.context.tokens().cachedToken().isEmpty());
        // The address page took the player's place and was not pushed on top, so no page is left
        // to go back to.
        QCOMPARE(h.pages.depth(), 1);

        // A minute covers any heartbeat, retry or item turn still armed. The clock is moved
        // directly, and the wait for an idle event loop gives a request that was sent after all
        // the time to reach the simulator.
        h.platform.clock.advanceBy(60'000);
        processEventsUntilIdle();
        QCOMPARE(h.context.api().requestsInFlight(), 0);
        QCOMPARE(h.simulator.requests().size(), 0);
    }

    void startOverWithTheNetworkDownStillClearsTheToken()
    {
        PlayerHarness h;
        // Stopped before the start, so neither the first request nor starting over can reach a
        // server. Clearing the token must not depend on one.
        h.simulator.stop();
        QVERIFY(h.show());
        h.screen().waiting()->restartNow();
        h.openSilenceDialog()->startOver();
        QTRY_COMPARE(h.pages.currentPage()->objectName(), QStringLiteral("serverAddress"));
        QVERIFY(!h.platform.secureStore.stored(PreferenceKeys::deviceToken));
    }

    void failingCacheClearStillLeadsOn()
    {
        PlayerHarness h(picturePlaylist({10}));
        // Makes the clearing callback throw after it has been counted. The exception must not keep
        // the token from being removed or the next page from opening.
        h.failStorageClear = true;
        QVERIFY(h.show());
        h.screen().waiting()->restartNow();
        h.openSilenceDialog()->startOver();
        QCOMPARE(h.storageClears, 1);
        QTRY_COMPARE(h.pages.currentPage()->objectName(), QStringLiteral("serverAddress"));
        QVERIFY(!h.platform.secureStore.stored(PreferenceKeys::deviceToken));
    }

    // --- A synchronised group

    // A screen whose group is not synchronised, or that names no reference moment, plays on its own
    // timer from the first item, exactly as one without a group: a server that tells its time changes
    // nothing for it.
    void aScreenOutsideASynchronisedGroupPlaysAsBefore_data()
    {
        QTest::addColumn<int>("group");
        QTest::newRow("no group") << 0;
        QTest::newRow("a group that is not synchronised, with a reference") << 1;
        QTest::newRow("a synchronised group without a reference") << 2;
    }
    void aScreenOutsideASynchronisedGroupPlaysAsBefore()
    {
        QFETCH(int, group);
        LogCapture log;
        Json configuration = picturePlaylist({10, 10, 10});
        // Built without a configuration, because the reference moment is worked out from the
        // harness's own clock; the configuration is handed to the simulator before show().
        PlayerHarness h;
        // A screen that followed this reference would enter 13 s into the loop, at index 1.
        // Starting at 0 therefore proves that it is ignored.
        const qint64 reference = trueNowMs(h) - 13'000;
        if (group == 1)
            configuration = inSyncGroup(configuration, reference, false);
        else if (group == 2)
            configuration = inSyncGroup(configuration, 0);
        h.simulator.setConfiguration(configuration, 1);
        h.simulator.setTellsServerTime(true);
        QVERIFY(h.show());
        QCOMPARE(h.screen().currentIndex(), 0);
        QVERIFY(!h.screen().sequencer()->followsTimeline());
        // Three items of 10 s turn at 10, 20 and 30 s, counted from the start of this screen and
        // not from the reference.
        QCOMPARE(indexChanges(h, 31'000), (QList<QPair<qint64, int>>{{10'000, 1}, {20'000, 2}, {30'000, 0}}));
        h.screen().advancePlaylist(); // a view's end moves it, as always
        QCOMPARE(h.screen().currentIndex(), 1);
        // Such a screen must not even begin to work out a group time, which would leave lines in
        // the log.
        QVERIFY(log.linesContaining(QStringLiteral("[GroupClock]")).isEmpty());
        QVERIFY(log.linesContaining(QStringLiteral("timeline")).isEmpty());
    }

    // The clock reads 13 s after the group's reference: the second item, with 7 s left of it.
    void aSynchronisedScreenEntersAtTheGroupsItem_data()
    {
        QTest::addColumn<bool>("synchronizedClock");
        QTest::addColumn<qint64>("wallClockOffMs");
        QTest::newRow("a synchronised system clock") << true << qint64(0);
        // Used as it stands, this clock would read 16 s after the reference and turn after 4 s.
        // The row below would read 11 s and turn after 9 s. Only the corrected time gives the
        // expected 7 s.
        QTest::newRow("an unsynchronised clock 3 s ahead: the server's time") << false << qint64(3'000);
        QTest::newRow("an unsynchronised clock 2 s behind") << false << qint64(-2'000);
    }
    void aSynchronisedScreenEntersAtTheGroupsItem()
    {
        QFETCH(bool, synchronizedClock);
        QFETCH(qint64, wallClockOffMs);
        LogCapture log;
        PlayerHarness h;
        // Set before show(), because the start already has to choose between the system clock and
        // the server's time.
        h.platform.timeStatus.reading = {synchronizedClock, synchronizedClock ? 8 : 16'000};
        h.platform.clock.setWallClockBy(wallClockOffMs);
        // Read anew for each answer, so the server's time moves along with the manual clock and
        // stays free of the wall clock's error.
        h.simulator.setServerClock([&h, wallClockOffMs] { return trueNowMs(h, wallClockOffMs); });
        h.simulator.setConfiguration(
            inSyncGroup(picturePlaylist({10, 10, 10}), trueNowMs(h, wallClockOffMs) - 13'000), 1);
        h.simulator.setTellsServerTime(true);
        QVERIFY(h.show());

        QVERIFY(h.screen().sequencer()->followsTimeline());
        QCOMPARE(h.screen().currentIndex(), 1);
        QCOMPARE(h.currentIdentity(), QStringLiteral("media_2"));
        // The 7 s left of the second item lead to index 2, and 10 s later the loop starts again at
        // 0. Both fall within the 18 s watched.
        QCOMPARE(indexChanges(h, 18'000), (QList<QPair<qint64, int>>{{7'000, 2}, {17'000, 0}}));
        QVERIFY(log.anyContains(QStringLiteral("[PlayerScreen] Playing the timeline of group 9")));
        QVERIFY(log.anyContains(synchronizedClock ? QStringLiteral("[GroupClock] On the system clock")
                                                  : QStringLiteral("[GroupClock] On the server's clock")));
    }

    // Killed and started again while the server is away: from its stored configuration it comes back
    // at the item the others show, not at the first.
    void aRestartedScreenComesBackAtTheGroupsItem()
    {
        PlayerHarness h;
        // A synchronised system clock is needed here: with the server stopped, there is no answer
        // from which its time could be taken.
        h.platform.timeStatus.reading = {true, 8};
        QVERIFY(h.stored.save(inSyncGroup(picturePlaylist({10, 10, 10}), trueNowMs(h) - 25'000)));
        h.simulator.stop();
        QVERIFY(h.show());
        // 25 s after the reference is the third item, 5 s into it, so the change to the first one
        // comes after another 5 s.
        QCOMPARE(h.screen().currentIndex(), 2);
        QCOMPARE(indexChanges(h, 6'000), (QList<QPair<qint64, int>>{{5'000, 0}}));
    }

    void aNewConfigurationWithTheSameGroupKeepsTheScreenOnTheTimeline()
    {
        PlayerHarness h;
        h.platform.timeStatus.reading = {true, 8};
        const qint64 reference = trueNowMs(h) - 13'000;
        h.simulator.setConfiguration(inSyncGroup(picturePlaylist({10, 10, 10}, 1, "old"), reference), 1);
        QVERIFY(h.show());
        ItemView* view = h.screen().contentLayer()->currentView();
        QCOMPARE(h.screen().currentIndex(), 1);
        QVERIFY(h.advance(2'000));

        // Another ticker, the same group and reference: nothing moves.
        h.screen().applyConfiguration(inSyncGroup(picturePlaylist({10, 10, 10}, 1, "new"), reference));
        // The same view object, so a change of ticker alone neither rebuilds the item nor looks up
        // a new place for it.
        QCOMPARE(h.screen().contentLayer()->currentView(), view);
        // A changed playlist with the same reference: still its place on the timeline, not a restart.
        Json edited = inSyncGroup(picturePlaylist({10, 10, 10}, 2, "new"), reference);
        h.screen().applyConfiguration(edited);
        QCOMPARE(h.screen().currentIndex(), 1);
        // 13 + 2 = 15 s after the reference the second item has 5 s left. Treated like an ordinary
        // changed playlist, it would have been given a new 10 s.
        QCOMPARE(indexChanges(h, 5'500), (QList<QPair<qint64, int>>{{5'000, 2}}));

        // The reference moved 6 s on: the turn is looked up again, 14.5 s after it: item 1, 5.5 s left.
        h.screen().applyConfiguration(
            inSyncGroup(picturePlaylist({10, 10, 10}, 2, "new"), reference + 6'000));
        QCOMPARE(h.screen().currentIndex(), 1);
        // Watching for 6 s leaves one sample after the expected turn, so a second change following
        // at once would show as well.
        QCOMPARE(indexChanges(h, 6'000), (QList<QPair<qint64, int>>{{5'500, 2}}));
    }

    // The live stream and the emergency still take over at once; the timeline runs on underneath.
    void liveStreamOverASynchronisedScreen()
    {
        PlayerHarness h;
        h.platform.timeStatus.reading = {true, 8};
        const qint64 reference = trueNowMs(h) - 13'000;
        Json configuration = inSyncGroup(picturePlaylist({10, 10, 10}), reference);
        h.simulator.setConfiguration(configuration, 1);
        QVERIFY(h.show());
        configuration["live_indicator"] = {
            {"enabled", true}, {"is_live", true}, {"stream_url", "/live/s.m3u8"}};
        // Only the live indicator is new, while the group, its reference and the playlist stay as
        // they were, so the place on the timeline must not be lost.
        h.screen().applyConfiguration(configuration);
        QCOMPARE(h.screen().contentLayer()->mode(), ContentLayer::Live);
        QVERIFY(h.advance(20'000));
        configuration["live_indicator"]["is_live"] = false;
        h.screen().applyConfiguration(configuration);
        QCOMPARE(h.screen().contentLayer()->mode(), ContentLayer::Playlist);
        // 33 s after the reference: the second turn of the loop, item 0.
        QCOMPARE(h.currentIdentity(), QStringLiteral("media_1"));
    }

    // --- Playing through an outage from the first second

    void storedConfigurationPlaysAtOnceWithTheServerDown()
    {
        PlayerHarness h;
        // The copy is saved under the harness's server address and token, which are set up by now
        // and are the same when the player reads it back.
        QVERIFY(h.stored.save(picturePlaylist({10, 10})));
        h.simulator.stop();
        QVERIFY(h.show());
        QVERIFY(h.screen().showsContent());
        QCOMPARE(h.currentIdentity(), QStringLiteral("media_1"));
        QCOMPARE(h.precachedSizes, QList<int>{2});
        // With content from the store, the failed first request must not lead to the countdown or
        // to the retries of the waiting view.
        QVERIFY(!h.screen().waiting()->isCountdownRunning());
        QVERIFY(!h.screen().waiting()->isRetryPending());
        // A minute of silence neither opens the dialog nor stops the playlist.
        QVERIFY(h.advance(61'000));
        QVERIFY(!h.openSilenceDialog());
        QVERIFY(h.screen().showsContent());
        QCOMPARE(h.screen().currentIndex(), 0); // 61 s over 10 + 10: item 0 again (ticks 0, 1, 0, ...)
        QVERIFY(h.screen().sequencer()->isItemTimerActive());
    }

    // The heartbeat says which revision plays: a server still at it has nothing to send, so the first
    // period of a fleet back from a power cut downloads no configuration through the heartbeat.
    void theStoredRevisionIsReportedFromTheStart()
    {
        Json configuration = picturePlaylist({10, 10});
        // The stored copy has to carry the revision itself, since it is what the player can read
        // before any answer.
        configuration["screen"]["revision"] = 7;
        PlayerHarness h(configuration, 7);
        QVERIFY(h.stored.save(configuration));
        h.simulator.setRoute("GET", kSync, serverError()); // only the heartbeat may bring it
        QVERIFY(h.show());
        // The configuration route fails, so the 7 can only come from the stored copy.
        QCOMPARE(h.screen().syncService()->currentRevision(), qint64(7));
        QVERIFY(h.advance(5000));
        const QList<RecordedRequest> beats = h.simulator.requestsTo(ManagementSimulator::kHeartbeatPath);
        QVERIFY(!beats.isEmpty());
        // Covers the first heartbeat too, which is sent at the start. A missing member reads as -1
        // and fails.
        for (const RecordedRequest& beat : beats)
            QCOMPARE(beat.jsonBody().value("current_revision", -1), 7);
        // Every configuration request was one at revision 0, as the first request sends it. A
        // download caused by the heartbeat would have asked with revision 7 and made the totals
        // differ.
        QCOMPARE(h.simulator.requestCount(kSync), h.syncRequestsAtRevisionZero());
    }

    void withoutAStoredConfigurationTheWaitingViewCountsDown()
    {
        PlayerHarness h;
        // The storage folder of a new harness is empty, so with the server stopped there is no
        // source left for a configuration.
        h.simulator.stop();
        QVERIFY(h.show());
        QVERIFY(!h.screen().showsContent());
        QVERIFY(h.screen().waiting()->isCountdownRunning());
    }

    void everyConfigurationOnScreenIsStored()
    {
        PlayerHarness h(picturePlaylist({10}));
        QVERIFY(h.show());
        QCOMPARE(h.stored.load(), std::optional<Json>(picturePlaylist({10})));

        // This one comes through the heartbeat and the loop's download and not through the first
        // request; it has to replace the stored copy just the same.
        h.simulator.setConfiguration(picturePlaylist({10, 20}, 2), 2);
        QVERIFY(h.advance(5000));
        QCOMPARE(h.screen().configuration()->playlist()->items().size(), 2);
        QCOMPARE(h.stored.load(), std::optional<Json>(picturePlaylist({10, 20}, 2)));
    }

    void serverAnswerTakesOverFromTheStoredCopyWithoutRestartingTheItem()
    {
        PlayerHarness h(picturePlaylist({10, 10}, 1, "خبر"));
        // Same playlist as on the server, but with an empty ticker, so the ticker text tells which
        // of the two is on screen.
        QVERIFY(h.stored.save(picturePlaylist({10, 10})));
        // Keeps the heartbeats from announcing a revision, so the sync loop does not fetch the
        // configuration before fetchNow() does.
        h.simulator.setRoute("POST", kHeartbeat, serverError());
        SimulatedResponse once = serverError();
        // Only the first request fails; the next one finds the server's configuration.
        once.repeat = 1;
        h.simulator.setRoute("GET", kSync, once);
        QVERIFY(h.show());
        QVERIFY(h.screen().showsContent());
        QVERIFY(h.advance(4000));

        h.screen().waiting()->fetchNow(); // the server is back
        QVERIFY(h.settle());
        // Same playlist, new ticker: the item on screen keeps its timer (it ends at 10 s, not at 14 s).
        QCOMPARE(h.screen().configuration()->tickerText(), QStringLiteral("خبر"));
        QCOMPARE(h.screen().currentIndex(), 0);
        // 4 + 6 = 10 s since the start, the end of the first item by its original timer.
        QVERIFY(h.advance(6000));
        QCOMPARE(h.screen().currentIndex(), 1);
    }

    void removedDeviceForgetsTheStoredConfiguration_data()
    {
        QTest::addColumn<bool>("fromFirstRequest");
        QTest::newRow("401 to the first request") << true;
        QTest::newRow("401 to a heartbeat") << false;
    }

    void removedDeviceForgetsTheStoredConfiguration()
    {
        QFETCH(bool, fromFirstRequest);
        PlayerHarness h(picturePlaylist({10, 10}));
        QVERIFY(h.stored.save(picturePlaylist({10, 10})));
        // Revoked before the start, the token fails on the first request, and the stored copy is
        // already on screen by then. In the other row the refusal comes with the heartbeat at 5 s.
        if (fromFirstRequest)
            h.simulator.setIssuedToken(QStringLiteral("revoked"));
        QVERIFY(h.show());
        if (!fromFirstRequest) {
            h.simulator.setIssuedToken(QStringLiteral("revoked"));
            QVERIFY(h.advance(5000));
        }
        QVERIFY(h.openSilenceDialog());
        // The copy is dropped as soon as the device is refused, without waiting for a choice in
        // the dialog.
        QVERIFY(!h.stored.load());
        // What plays goes on playing under the dialog.
        QVERIFY(h.screen().showsContent());
    }

    void damagedStoredConfigurationFallsBackToWaiting()
    {
        PlayerHarness h;
        // The text is valid JSON and is saved without complaint; it is refused only when the
        // player reads a playlist from it.
        QVERIFY(h.stored.save({{"playlist", {{"items", "not a list"}}}}));
        h.simulator.stop();
        QVERIFY(h.show());
        QVERIFY(!h.screen().showsContent());
        QVERIFY(h.screen().waiting()->isCountdownRunning());
        // The damaged copy is gone as well, so the next start does not stumble over it again.
        QVERIFY(!h.stored.load());
    }

    // The cache was emptied under the screen (the settings panel's "تنظيف"): the stored copy and the
    // playlist's files come back at once, but a copy forgotten with the device stays forgotten.
    void cacheClearedUnderTheScreen_data()
    {
        QTest::addColumn<bool>("fromStore");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("storedAgain");
        QTest::newRow("the server's configuration on screen") << false << false << true;
        QTest::newRow("the stored copy on screen, the server silent") << true << false << true;
        QTest::newRow("the server no longer knows the device") << false << true << false;
    }

    void cacheClearedUnderTheScreen()
    {
        QFETCH(bool, fromStore);
        QFETCH(bool, removed);
        QFETCH(bool, storedAgain);
        PlayerHarness h(picturePlaylist({10, 10}));
        // Saved and then cut off from the server: the copy on screen is the only source from which
        // the file can be written again.
        if (fromStore) {
            QVERIFY(h.stored.save(picturePlaylist({10, 10})));
            h.simulator.stop();
        }
        QVERIFY(h.show());
        QVERIFY(h.screen().showsContent());
        if (removed) {
            h.simulator.setIssuedToken(QStringLiteral("revoked"));
            QVERIFY(h.advance(5000));
            QVERIFY(h.openSilenceDialog());
        }
        const QString file = QDir(h.storeDir.path()).filePath(StoredConfiguration::kFileName);
        // After a refusal the file is already gone, and QFile::remove() reports failure for a
        // missing file, so its existence is asked first.
        QVERIFY(!QFile::exists(file) || QFile::remove(file));
        // Drops the entries from the start, so the single one found below comes from
        // restoreOfflineCopy().
        h.precachedSizes.clear();

        h.screen().restoreOfflineCopy();
        // The refused device must not get its copy back, although its playlist is still on screen
        // and its files are fetched again.
        QCOMPARE(QFile::exists(file), storedAgain);
        if (storedAgain)
            QCOMPARE(h.stored.load(), std::optional<Json>(picturePlaylist({10, 10})));
        QCOMPARE(h.precachedSizes, QList<int>{2});
        QCOMPARE(h.screen().currentIndex(), 0); // the item on screen runs on
        QVERIFY(h.screen().sequencer()->isItemTimerActive());
    }

    // --- Settings entry, taps and keys

    void settingsButtonHidesAfterEightSeconds()
    {
        PlayerHarness h(picturePlaylist({30}));
        QVERIFY(h.show());
        QVERIFY(h.screen().settingsEntry()->isButtonVisible());
        QVERIFY(h.advance(7000));
        QVERIFY(h.screen().settingsEntry()->isButtonVisible());
        QVERIFY(h.advance(1000));
        QVERIFY(!h.screen().settingsEntry()->isButtonVisible());
        h.screen().settingsEntry()->revealButton();
        QVERIFY(h.screen().settingsEntry()->isButtonVisible());
        QVERIFY(h.advance(4000));
        h.screen().settingsEntry()->revealButton(); // a second tap gives another 8 s
        // 4 + 7 = 11 s after the first tap the button is still there, so the second tap restarted
        // the 8 s; otherwise it would have gone after 8.
        QVERIFY(h.advance(7000));
        QVERIFY(h.screen().settingsEntry()->isButtonVisible());
        QVERIFY(h.advance(1000));
        QVERIFY(!h.screen().settingsEntry()->isButtonVisible());
    }

    void doubleTapsCycleTheFitWithItsBanner()
    {
        PlayerHarness h(picturePlaylist({30}));
        QVERIFY(h.show());
        QCOMPARE(h.context.videoFit().mode(), VideoFitMode::Contain);
        // The modes go round from contain to fill to cover and back to contain, and each step has
        // its own banner text.
        h.screen().settingsEntry()->cycleVideoFit();
        QCOMPARE(h.context.videoFit().mode(), VideoFitMode::Fill);
        QCOMPARE(h.screen().settingsEntry()->bannerText(),
                 QStringLiteral("توسيع ملء الشاشة بالكامل (تمديد 100%)"));
        QCOMPARE(h.screen().settingsEntry()->bannerIcon(), QStringLiteral("aspectRatio"));
        QVERIFY(h.advance(2000));
        h.screen().settingsEntry()->cycleVideoFit();
        QCOMPARE(h.context.videoFit().mode(), VideoFitMode::Cover);
        QCOMPARE(h.screen().settingsEntry()->bannerText(),
                 QStringLiteral("تغطية كاملة للشاشة (توسيع مع اقتصاص الزوائد)"));
        QVERIFY(h.advance(2000));
        QVERIFY(h.screen().settingsEntry()->isBannerShown()); // restarted: 2.4 s from the second tap
        // 2.4 s after the second tap and 4.4 s after the first: the banner ends by the later one.
        h.platform.clock.advanceBy(400);
        QVERIFY(!h.screen().settingsEntry()->isBannerShown());
        h.screen().settingsEntry()->cycleVideoFit();
        QCOMPARE(h.context.videoFit().mode(), VideoFitMode::Contain);
        QCOMPARE(h.screen().settingsEntry()->bannerText(),
                 QStringLiteral("عرض كامل الفيديو (احتواء / بدون قص)"));
        QCOMPARE(h.screen().settingsEntry()->bannerIcon(), QStringLiteral("fitScreen"));
    }

    void menuKeyOpensThePinLock_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<bool>("consumed");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << false << false << true;
        QTest::newRow("menu key during an emergency") << int(Qt::Key_Menu) << false << true << true;
        // A key held down sends repeats. They are passed on, so holding the menu key does not keep
        // asking for the lock.
        QTest::newRow("a repeat of the menu key") << int(Qt::Key_Menu) << true << false << false;
        QTest::newRow("another key passes on") << int(Qt::Key_Return) << false << false << false;
    }
    void menuKeyOpensThePinLock()
    {
        QFETCH(int, key);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, emergency);
        QFETCH(bool, consumed);
        Json configuration = picturePlaylist({30});
        if (emergency)
            configuration["emergency"] = {{"is_active", true}};
        PlayerHarness h(configuration);
        QVERIFY(h.show());
        QCOMPARE(h.screen().settingsEntry()->handleKeyPress(key, autoRepeat), consumed);
        // The dialog must be there exactly when the key was consumed: neither opened for a key
        // that is passed on nor missing for one that is taken.
        QCOMPARE(qobject_cast<PinLockDialog*>(h.pages.currentScreen()) != nullptr, consumed);
    }

    void waitingViewTakesNoKeys()
    {
        PlayerHarness h;
        h.simulator.clearConfiguration();
        QVERIFY(h.show());
        // Before there is content, the key is left to others and no lock opens.
        QVERIFY(!h.screen().settingsEntry()->handleKeyPress(Qt::Key_Menu, false));
        QCOMPARE(h.pages.dialogCount(), 0);
    }

    void rejectedPinOpensNothingMore()
    {
        PlayerHarness h(picturePlaylist({30}));
        QVERIFY(h.show());
        h.screen().settingsEntry()->openSettings();
        auto* pin = qobject_cast<PinLockDialog*>(h.pages.currentScreen());
        QVERIFY(pin);
        // Closing the lock without a PIN must lead back to the player and open no settings.
        pin->dismiss();
        QCOMPARE(h.pages.dialogCount(), 0);
        QCOMPARE(h.pages.currentPage(), h.player.data());
    }

    // --- Watermark and closing

    // The watermark stands clear of a ticker that takes room at the bottom edge, and only of that one.
    void watermarkClearsOnlyABottomTickerWithText_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("bottomMargin");

        for (const bool enabled : {true, false}) {
            for (const QString& position : {u"bottom"_s, u"top"_s, u"middle"_s}) {
                for (const QString& text : {u"خبر عاجل"_s, u"   "_s}) {
                    // The row states the rule in full: only an enabled ticker at the bottom with
                    // text that is not blank lifts the mark. The three spaces count as blank.
                    const bool lifts = enabled && position == u"bottom" && !text.trimmed().isEmpty();
                    // The three loops give 2 * 3 * 2 = 12 rows. A lifted mark stands at 14 + 30 +
                    // 24 = 68, where 30 is the font size the test gives the ticker.
                    QTest::addRow("%s %s ticker, %s text", enabled ? "enabled" : "disabled",
                                  qPrintable(position), text.trimmed().isEmpty() ? "blank" : "real")
                        << enabled << position << text << (lifts ? 14.0 + 30 + 24 : 14.0);
                }
            }
        }
    }

    void watermarkClearsOnlyABottomTickerWithText()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, position);
        QFETCH(QString, text);
        QFETCH(double, bottomMargin);

        Json configuration = picturePlaylist({30});
        // Replaces the whole ticker from picturePlaylist, including its font size of 22, which
        // would give another margin.
        configuration["ticker"] = {{"enabled", enabled},
                                   {"position", position.toStdString()},
                                   {"text", text.toStdString()},
                                   {"font_size", 30}};
        PlayerHarness h(configuration);
        QVERIFY(h.show());
        // No view is drawn here to report a size, so the test sets one.
        h.screen().watermark()->setAvailableSize({1920, 1080});
        QCOMPARE(h.screen().watermark()->bottomMargin(), bottomMargin);
    }

    void watermarkDimsWithoutNetwork()
    {
        PlayerHarness h(picturePlaylist({30}));
        QVERIFY(h.show());
        BrandWatermark* mark = h.screen().watermark();
        QVERIFY(mark->isOnline());
        QCOMPARE(mark->opacity(), 0.85);
        // The mark follows the link itself and dims at once, with no request and no step of the
        // clock in between.
        h.platform.connectivity.setLinkType(ConnectivityMonitor::LinkType::None);
        QVERIFY(!mark->isOnline());
        QCOMPARE(mark->opacity(), 0.34);
        // A server that does not answer is still "online": only the lack of a network dims it.
        h.simulator.setRoute("POST", kHeartbeat, serverError());
        // The clock does not move here, so the link's return must itself cause the heartbeat that
        // runs into the 500 and sets the status checked below.
        h.platform.connectivity.setLinkType(ConnectivityMonitor::LinkType::Wifi);
        QVERIFY(h.settle());
        QCOMPARE(h.screen().syncStatus(), DeviceSyncStatus::ServerUnreachable);
        QVERIFY(mark->isOnline());
    }

    void closingStopsEverything()
    {
        PlayerHarness h(picturePlaylist({10, 10}));
        QVERIFY(h.show());
        // Replacing the page closes the player within the call, but the object lives on for a
        // while, so its state can still be read below.
        h.pages.replace(new StubPage(QStringLiteral("next")));
        QCOMPARE(h.updates.detaches, 1);
        QCOMPARE(h.preload.releases, 1);
        QVERIFY(!h.screen().syncService()->isRunning());
        QVERIFY(!h.screen().sequencer()->isItemTimerActive());
        QVERIFY(!h.screen().isShown());
        h.simulator.clearRequests();
        const int index = h.screen().currentIndex();
        // The clock is moved directly on purpose: advance() would also run the event loop, which
        // could already delete the player that the next line reads.
        h.platform.clock.advanceBy(60'000);
        QCOMPARE(h.screen().currentIndex(), index);
        // Once its view is gone the page stack lets it go, with everything it owned.
        QTRY_VERIFY(h.player.isNull());
        // By now the event loop has run as well, so a request sent during or after the closing
        // would have arrived.
        QCOMPARE(h.simulator.requests().size(), 0);
    }
};

// The event loop of the core application carries the loopback traffic that the harness waits for;
// no window is needed.
QTEST_GUILESS_MAIN(TestPlayerScreen)
#include "tst_player_screen.moc"
