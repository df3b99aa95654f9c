// SingleMedia with players the test drives: where the video comes from, what it logs, how it attaches,
// retires, ends, follows sound and fit, and that no player outlives its use.
#include "FakeVideoPlayer.h"
#include "LogCapture.h"
#include "VideoTestRig.h"
#include "items/ItemViewRequest.h"
#include "media/video/PlaybackWatch.h"
#include "media/video/VideoTimelineFollower.h"

#include <QSignalSpy>
#include <QTest>

// Each test builds a VideoTestRig, has a SingleMedia ask it for a player, and then plays the
// backend's part by hand: finishInitialize completes or fails the open, moveTo reports a position,
// and advancing the rig's clock fires whatever waits on time. The view takes a player over once
// its open has finished, so checks on currentPlayer() come after that call. The rig is declared
// before the view because the view uses the rig's services and has to be destroyed first;
// variables a callback captures by reference stand before the view for the same reason.
class TestSingleMedia : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test function and each data row, when the view and rig of that
    // run are already destroyed. A player still counted here has outlived both.
    void cleanup()
    {
        // Deferred deletions normally wait for an event loop, so they are delivered by hand before
        // the count; otherwise players merely queued for deletion would be counted as alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    void cachedVideoPlaysFromTheFile()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("clip.mp4"));
        const QString path = rig.placeInCache(url);
        auto view = rig.makeView(url);

        // The view asks for its player while it is being constructed, so the last player of the
        // rig is this view's.
        FakeVideoPlayer* player = rig.fakePlayers.last();
        QVERIFY(player);
        QVERIFY(player->fromFile);
        QCOMPARE(player->source, QUrl::fromLocalFile(path));
        QCOMPARE(
            log.linesContaining(QStringLiteral("[SingleMedia] Playing video locally from cache: ") + path)
                .size(),
            1);
        QVERIFY(!log.anyContains(QStringLiteral("Cache miss")));

        // Until this call the player is still opening; completing the open is what makes the view
        // adopt it, loop it and start it.
        player->finishInitialize();
        QCOMPARE(view->currentPlayer(), player);
        QVERIFY(view->isReady());
        QVERIFY(player->playing);
        QVERIFY(player->looping);
        QVERIFY(view->showsVideo());
        // Runs the event loop for a moment so that a request sent by mistake would reach the
        // simulator before the count is read.
        QTest::qWait(50);
        QCOMPARE(rig.requestsFor(url), 0);
    }

    void uncachedVideoStreamsAndIsDownloadedWithPriority()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("later.mp4"));
        const QString queued = rig.mediaUrl(QStringLiteral("queued.mp4"));
        rig.simulator.addFile(QStringLiteral("/media/later.mp4"), QByteArray(40000, 'x'), "video/mp4");
        // Something else is waiting in the download queue already: the view's file goes before it.
        (void)rig.cache->fetchMedia(queued);
        (void)rig.cache->fetchMedia(rig.mediaUrl(QStringLiteral("queued-too.mp4")));
        // The two fetches above come first on purpose: the view's own file has to overtake a queue
        // that already exists.
        auto view = rig.makeView(url);

        FakeVideoPlayer* player = rig.fakePlayers.last();
        QVERIFY(player);
        QVERIFY(!player->fromFile);
        QCOMPARE(player->source, QUrl(url));
        QCOMPARE(log.linesContaining(
                        QStringLiteral("[SingleMedia] Cache miss. Streaming via network temporarily: ") + url)
                     .size(),
                 1);
        // indexOf gives -1 for a key that is not in the list, so this also holds when the view's
        // file has already left the queue for downloading. The loop below shows that the download
        // takes place.
        QVERIFY(rig.cache->queuedKeys().indexOf(url) <=
                rig.cache->queuedKeys().indexOf(rig.mediaUrl(QStringLiteral("queued-too.mp4"))));

        // Two kinds of time have to pass here: the rig's clock for timers and the event loop for
        // network traffic. The loop ends as soon as the file is cached, and gives up after 200
        // rounds, which is 50 s on the rig's clock.
        for (int i = 0; i < 200 && !rig.cache->findCachedFile(url); ++i) {
            rig.platform.clock.advanceBy(250);
            QTest::qWait(10);
        }
        QVERIFY(rig.cache->findCachedFile(url).has_value());
        // The fake player makes no request for its source, so this one request is the cache's
        // download.
        QCOMPARE(rig.requestsFor(url), 1);
        // The stream finishes opening after the file has arrived, and the view still accepts the
        // player it asked for.
        player->finishInitialize();
        QVERIFY(view->isReady());
    }

    // QtTest runs the test of the same name once per row. The second row places a file under the
    // stream's address, which a plain video would play from disk.
    void liveStreamIsNeverHandedToTheCache_data()
    {
        QTest::addColumn<bool>("copyOnDisk");
        QTest::newRow("nothing cached") << false;
        QTest::newRow("a file under the stream's name") << true;
    }
    void liveStreamIsNeverHandedToTheCache()
    {
        // A stream has no end: downloading it would block the queue and fill the disk.
        QFETCH(bool, copyOnDisk);
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("live.m3u8"));
        SimulatedResponse stream = SimulatedResponse::endlessBody("video/mp2t");
        // The body keeps coming in small pieces without end, so a download started by mistake
        // would stay running and show up in the checks below.
        stream.trickleIntervalMs = 20;
        rig.simulator.setRoute("GET", QStringLiteral("/media/live.m3u8"), stream);
        if (copyOnDisk)
            rig.placeInCache(url);
        // Built directly in order to pass the LiveVideo kind; it is the kind, not the address,
        // that this test is about.
        auto view =
            std::make_unique<SingleMedia>(ItemViewKind::LiveVideo, QStringLiteral("live_video_") + url, url,
                                          true, std::function<void()>(), rig.services());

        FakeVideoPlayer* player = rig.fakePlayers.last();
        QVERIFY(player);
        QVERIFY(!player->fromFile);
        QCOMPARE(player->source, QUrl(url));
        QCOMPARE(rig.cache->queuedKeys(), QStringList());
        // An empty queue alone would prove little, since a worker could already have taken the
        // entry out. With the worker idle as well, nothing was handed over.
        QVERIFY(!rig.cache->isWorkerRunning());
        QTest::qWait(50);
        QCOMPARE(rig.requestsFor(url), 0);
        QVERIFY(!log.anyContains(QStringLiteral("Cache miss")));
        player->finishInitialize();
        QVERIFY(view->isReady());
    }

    // The preloader opens the player ahead of time and the view then takes it over, so one player
    // and one initialize call serve both.
    void preparedPlayerIsTakenWithoutOpeningAgain()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        rig.placeInCache(url);
        rig.preload->prepare(url);
        FakeVideoPlayer* prepared = rig.fakePlayers.last();
        prepared->finishInitialize();
        QCOMPARE(rig.preload->preparedKeys(), QStringList{url});

        auto view = rig.makeView(url);
        QCOMPARE(rig.fakePlayers.size(), 1);
        QCOMPARE(prepared->initializeCalls, 1);
        QCOMPARE(view->currentPlayer(), prepared);
        QVERIFY(prepared->playing);
        // Ownership has moved: the preloader must no longer list a player that the view now plays
        // and later releases.
        QVERIFY(rig.preload->preparedKeys().isEmpty());
        // Both the cache and the streaming path write a line when they open a video, so silence
        // shows that neither was taken.
        QVERIFY(!log.anyContains(QStringLiteral("[SingleMedia]")));
    }

    // The end is signalled 250 ms before the duration: 10000 gives 9750 and 8000 gives 7750. A
    // 60000 ms video would signal at 59750, which a 30000 ms item does not reach. Durations of 0
    // and -1 both mean that the length is not known, so there is no point to signal at.
    void endIsReportedOnceNearTheEnd_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("itemMs");
        QTest::addColumn<int>("expectedEnds");
        QTest::addColumn<qint64>("expectedEndAtMs");
        QTest::newRow("ten second loop in a thirty second item ends once at 9.75 s")
            << 10000LL << 30000LL << 1 << 9750LL;
        QTest::newRow("eight second video ends at 7.75 s") << 8000LL << 20000LL << 1 << 7750LL;
        QTest::newRow("longer video is cut before its end") << 60000LL << 30000LL << 0 << -1LL;
        QTest::newRow("unknown duration never ends") << 0LL << 30000LL << 0 << -1LL;
        QTest::newRow("duration not yet known reads minus one") << -1LL << 30000LL << 0 << -1LL;
    }
    void endIsReportedOnceNearTheEnd()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, itemMs);
        QFETCH(int, expectedEnds);
        QFETCH(qint64, expectedEndAtMs);
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("loop.mp4"));
        rig.placeInCache(url);
        QList<qint64> endedAt;
        FakeVideoPlayer* player = nullptr;
        qint64 played = 0;
        // The callback stores the total time played, not the position within the loop. In the
        // first row the position passes 9750 three times, at 9750, 19750 and 29750 of total time,
        // and only the first may add an entry.
        auto view = rig.makeView(url, true, [&] { endedAt.append(played); });
        player = rig.fakePlayers.last();
        player->finishInitialize({}, durationMs);
        // Positions as the backend reports them, wrapping round at each loop.
        for (played = 0; played <= itemMs; played += 50)
            player->moveTo(durationMs > 0 ? played % durationMs : played);
        // Steps of 50 ms land exactly on both expected times, as 195 steps make 9750 and 155 make
        // 7750, so the comparison needs no tolerance.
        QCOMPARE(endedAt.size(), expectedEnds);
        if (expectedEnds > 0)
            QCOMPARE(endedAt.first(), expectedEndAtMs);
        QCOMPARE(view->endSignalled(), expectedEnds > 0);
    }

    // The once-only rule applies per load, not per view: setInput clears the flag at once, before
    // the new player has opened.
    void aNewLoadMayEndAgain()
    {
        VideoTestRig rig;
        int ends = 0;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("a.mp4")), true, [&] { ++ends; });
        rig.fakePlayers.last()->finishInitialize({}, 2000);
        // With a duration of 2000 the end is due from 1750 on. Here the position jumps past that
        // point; further down, the second player lands exactly on it, and both count.
        rig.fakePlayers.last()->moveTo(1800);
        QCOMPARE(ends, 1);
        view->setInput(rig.mediaUrl(QStringLiteral("b.mp4")), true);
        QVERIFY(!view->endSignalled());
        rig.fakePlayers.last()->finishInitialize({}, 2000);
        rig.fakePlayers.last()->moveTo(1750);
        QCOMPARE(ends, 2);
        // The old player, still retiring, no longer reports anything.
        rig.fakePlayers.first()->moveTo(1900);
        QCOMPARE(ends, 2);
    }

    // A player can be handed over standing at its last picture. Started from there it would have
    // nothing left to show, so the view seeks to 0 before playing.
    void playerAtItsEndStartsFromTheBeginning()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        rig.placeInCache(url);
        rig.preload->prepare(url);
        FakeVideoPlayer* prepared = rig.fakePlayers.last();
        prepared->finishInitialize({}, 5000);
        prepared->position = 5000;
        auto view = rig.makeView(url);
        QVERIFY(prepared->seeks.contains(0));
        QCOMPARE(prepared->position, 0);
        QVERIFY(prepared->playing);
    }

    void replacedPlayerRetiresAfter150ms()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("a.mp4")));
        // A QPointer, because this player is deleted while the test is still running and the test
        // then checks that the pointer has become null.
        QPointer<FakeVideoPlayer> first = rig.fakePlayers.last();
        first->finishInitialize();
        view->setInput(rig.mediaUrl(QStringLiteral("b.mp4")), true);
        // While the next one opens, the view shows the retiring one (none yet): black.
        QVERIFY(!view->isReady());
        QPointer<FakeVideoPlayer> second = rig.fakePlayers.last();
        second->finishInitialize();
        QCOMPARE(view->currentPlayer(), second.data());
        QCOMPARE(view->retiringPlayer(), first.data());
        // The replaced player keeps running during its retirement.
        QVERIFY(first->playing);

        // One millisecond short of the delay and then the last one, so the test pins the 150 ms
        // from both sides.
        rig.platform.clock.advanceBy(149);
        QCOMPARE(view->retiringPlayer(), first.data());
        rig.platform.clock.advanceBy(1);
        QVERIFY(!view->retiringPlayer());
        QVERIFY(first->isReleased());
        QTest::qWait(0);
        // Release and deletion are two steps: the player is released when the timer fires, but the
        // object goes away once the deferred deletion is delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(!second->isReleased());
    }

    // The view holds at most one retiring player. When the third opens, the second takes the
    // retiring place and the first has to leave it immediately.
    void thirdLoadReleasesTheStillRetiringPlayerAtOnce()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("a.mp4")));
        FakeVideoPlayer* first = rig.fakePlayers.last();
        first->finishInitialize();
        view->setInput(rig.mediaUrl(QStringLiteral("b.mp4")), true);
        FakeVideoPlayer* second = rig.fakePlayers.last();
        second->finishInitialize();
        view->setInput(rig.mediaUrl(QStringLiteral("c.mp4")), true);
        FakeVideoPlayer* third = rig.fakePlayers.last();
        third->finishInitialize();
        // The clock has not moved since the start, so it was the third load and not a timer that
        // released the first player.
        QVERIFY(first->isReleased());
        QCOMPARE(view->retiringPlayer(), second);
        QCOMPARE(view->currentPlayer(), third);
        // The first retirement timer must not take the second player early.
        rig.platform.clock.advanceBy(150);
        QVERIFY(second->isReleased());
        QVERIFY(!third->isReleased());
    }

    // Two opens are under way and the older one finishes last. The latest input decides, not the
    // order of completion: the late player is released without being played, shown or put into
    // retirement.
    void staleLoadReleasesItsPlayer()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("slow.mp4")));
        QPointer<FakeVideoPlayer> slow = rig.fakePlayers.last();
        view->setInput(rig.mediaUrl(QStringLiteral("fast.mp4")), true);
        FakeVideoPlayer* fast = rig.fakePlayers.last();
        fast->finishInitialize();
        slow->finishInitialize();
        QVERIFY(slow->isReleased());
        QVERIFY(!slow->playing);
        QCOMPARE(view->currentPlayer(), fast);
        QVERIFY(!view->retiringPlayer());
    }

    // An update that repeats the current kind, address and video flag must not start a new load,
    // which would interrupt the playing video. The unchanged generation and the single player show
    // this.
    void sameInputChangesNothing()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("a.mp4"));
        auto view = rig.makeView(url);
        rig.fakePlayers.last()->finishInitialize();
        const quint64 generation = view->generation();
        ItemViewRequest request;
        request.kind = ItemViewKind::Video;
        request.url = url;
        request.isVideo = true;
        view->update(request);
        QCOMPARE(view->generation(), generation);
        QCOMPARE(rig.fakePlayers.size(), 1);
    }

    void turningIntoAPictureReleasesThePlayers()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("a.mp4")));
        FakeVideoPlayer* first = rig.fakePlayers.last();
        first->finishInitialize();
        view->setInput(rig.mediaUrl(QStringLiteral("b.mp4")), true);
        FakeVideoPlayer* second = rig.fakePlayers.last();
        second->finishInitialize();
        // At this point one player is retiring and another is current. A picture needs neither, so
        // both go at once, without waiting for the retirement delay.
        view->setInput(rig.mediaUrl(QStringLiteral("b.png")), false);
        QVERIFY(first->isReleased());
        QVERIFY(second->isReleased());
        QVERIFY(!view->currentPlayer());
        QVERIFY(!view->showsVideo());
        QVERIFY(!view->isVideo());
    }

    void failedOpenLogsAndStaysBlack()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("broken.mp4"));
        int ends = 0;
        auto view = rig.makeView(url, true, [&] { ++ends; });
        QPointer<FakeVideoPlayer> player = rig.fakePlayers.last();
        // A text passed as the first argument makes the open fail with that message; in the other
        // tests it is empty and the open succeeds.
        player->finishInitialize(QStringLiteral("Could not determine type of stream."));
        QCOMPARE(
            log.linesContaining(QStringLiteral("[SingleMedia] Error initializing video controller: Could not "
                                               "determine type of stream. (URL: ") +
                                url + QStringLiteral(")"))
                .size(),
            1);
        QVERIFY(player->isReleased());
        QVERIFY(!view->showsVideo());
        QVERIFY(!view->isReady());
        QVERIFY(!view->currentPlayer());
        // A failed open is not an end, so whoever waits for the end of the video is not told of
        // one.
        QCOMPARE(ends, 0);
        // A video that has not played once is not opened again, even after a minute.
        rig.platform.clock.advanceBy(60000);
        QCOMPARE(rig.fakePlayers.size(), 1);
    }

    void soundFollowsTheSettings()
    {
        VideoTestRig rig;
        // Set before any player exists, so the check after the open covers the starting volume;
        // the later changes cover players that are already there.
        rig.audio.setVolume(0.6);
        const QString playing = rig.mediaUrl(QStringLiteral("a.mp4"));
        const QString next = rig.mediaUrl(QStringLiteral("b.mp4"));
        auto view = rig.makeView(playing);
        FakeVideoPlayer* current = rig.fakePlayers.last();
        current->finishInitialize();
        QCOMPARE(current->currentVolume, 0.6);
        rig.placeInCache(next);
        rig.preload->prepare(next);
        FakeVideoPlayer* prepared = rig.fakePlayers.last();
        prepared->finishInitialize();
        QCOMPARE(prepared->currentVolume, 0.6);

        // Muting sends volume 0 to the player on screen and to the one the preloader holds. The
        // setting keeps 0.6 meanwhile, which is why unmuting brings it back without another
        // setVolume.
        rig.audio.setMuted(true);
        QCOMPARE(current->currentVolume, 0.0);
        QCOMPARE(prepared->currentVolume, 0.0);
        rig.audio.setMuted(false);
        QCOMPARE(current->currentVolume, 0.6);
        QCOMPARE(prepared->currentVolume, 0.6);
        rig.audio.setVolume(0.25);
        QCOMPARE(current->currentVolume, 0.25);
        QCOMPARE(prepared->currentVolume, 0.25);
    }

    void fitChangeRelaysWithoutRestarting()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("portrait.mp4")));
        view->setViewSize(QSizeF(1920, 1080));
        FakeVideoPlayer* player = rig.fakePlayers.last();
        player->finishInitialize({}, 10000, QSize(1080, 1920));
        player->moveTo(4200);
        // The 1080x1920 picture is scaled by 1080/1920 to fit the height: the width becomes 607.5,
        // and (1920 - 607.5) / 2 leaves 656.25 on either side.
        QCOMPARE(view->videoRect(), QRectF(656.25, 0, 607.5, 1080));
        // Attached after the first layout, so that it counts just the two mode changes below.
        QSignalSpy relaid(view.get(), &SingleMedia::videoRectChanged);

        rig.fit.setMode(VideoFitMode::Cover);
        // Cover scales to the full width: 1920 * 1920 / 1080 is about 3413.3 high, and centring it
        // on 540 puts the top at about -1166.7, outside the view.
        QCOMPARE(view->videoRect(), QRectF(0, 540 - 1920.0 * 1920 / 1080 / 2, 1920, 1920.0 * 1920 / 1080));
        rig.fit.setMode(VideoFitMode::Fill);
        QCOMPARE(view->videoRect(), QRectF(0, 0, 1920, 1080));
        QCOMPARE(relaid.size(), 2);
        // From here on the checks show that playback was left alone: same player, one open, one
        // play, no pause, no seek, and the position still at 4200.
        QCOMPARE(view->currentPlayer(), player);
        QCOMPARE(player->initializeCalls, 1);
        QCOMPARE(player->playCalls, 1);
        QCOMPARE(player->pauseCalls, 0);
        QVERIFY(player->seeks.isEmpty());
        QCOMPARE(player->position, 4200);
        QCOMPARE(rig.fakePlayers.size(), 1);
    }

    // --- A synchronised group's timeline

    // Made ahead of its turn, a video opens and waits paused on its first picture; its turn starts it.
    void aHeldVideoWaitsForItsTurn_data()
    {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("opened by the view") << false;
        QTest::newRow("taken prepared from the preloader") << true;
    }
    void aHeldVideoWaitsForItsTurn()
    {
        QFETCH(bool, prepared);
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        rig.placeInCache(url);
        if (prepared) {
            rig.preload->prepare(url);
            rig.fakePlayers.last()->finishInitialize();
        }
        // A negative value means the turn is still ahead, here by 1.2 s. The request captures it
        // by reference, so the test can let the turn begin later by changing it.
        qint64 elapsed = -1'200;
        ItemViewRequest request;
        request.kind = ItemViewKind::Video;
        request.identity = QStringLiteral("media_2");
        request.url = url;
        request.isVideo = true;
        request.turnElapsedMs = [&elapsed] { return elapsed; };
        request.held = true;
        SingleMedia view(request, rig.services());
        QVERIFY(view.isHeld());
        FakeVideoPlayer* player = rig.fakePlayers.last();
        // The prepared player finished its open in the preloader; the one opened by the view still
        // has to.
        if (!prepared)
            player->finishInitialize();
        QCOMPARE(view.currentPlayer(), player);
        QVERIFY(!player->playing);
        QCOMPARE(player->playCalls, 0);
        rig.platform.clock.advanceBy(PlaybackWatch::kStallMs + 1'000); // held, it is not stalled
        QCOMPARE(view.currentPlayer(), player);

        elapsed = 3;
        // The release starts the player that is already open and hands it to the timeline
        // follower; no second player is made.
        view.releaseHold();
        QVERIFY(player->playing);
        QCOMPARE(player->playCalls, 1);
        QCOMPARE(view.timelineFollower()->followed(), player);
        QVERIFY(player->seeks.size() <= 1); // the preloader's seek to the start, no more
    }

    // A view that joins in the middle of its turn starts its video where the others are.
    void aVideoJoinedLateStartsAtItsPlace()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("clip.mp4"));
        rig.placeInCache(url);
        ItemViewRequest request;
        request.kind = ItemViewKind::Video;
        request.identity = QStringLiteral("media_3");
        request.url = url;
        request.isVideo = true;
        request.turnElapsedMs = [] { return 24'000; };
        SingleMedia view(request, rig.services());
        FakeVideoPlayer* player = rig.fakePlayers.last();
        player->finishInitialize({}, 10'000);
        // 24 s into the turn, a 10 s loop has run twice and stands at 4 s. The seek aims further
        // ahead by the cost of the first flush, and it is the only one.
        QCOMPARE(player->seeks, (QList<qint64>{4'000 + VideoTimelineFollower::kFirstFlushCostMs}));
        QVERIFY(player->playing);
    }

    // A request without turnElapsedMs has no shared timeline: the video starts as soon as it is
    // open and the follower stays idle.
    void withoutATimelineNothingFollows()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("a.mp4")));
        rig.fakePlayers.last()->finishInitialize();
        QVERIFY(!view->timelineFollower()->followed());
        QVERIFY(!view->isHeld());
        QVERIFY(rig.fakePlayers.last()->playing);
    }

    void closingTheViewReleasesEverything()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("a.mp4")));
        rig.fakePlayers.last()->finishInitialize();
        view->setInput(rig.mediaUrl(QStringLiteral("b.mp4")), true);
        rig.fakePlayers.last()->finishInitialize();
        view->setInput(rig.mediaUrl(QStringLiteral("c.mp4")), true); // still opening
        QPointer<FakeVideoPlayer> opening = rig.fakePlayers.last();
        // The view now has a player in each state: one retiring, one current and one still
        // opening. Its destructor has to give up all three.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VideoPlayer::liveCount(), 0);
        QVERIFY(opening.isNull());
        // The retirement delay of the first player runs out here, after the view is gone. The
        // timer must not reach into the destroyed view.
        rig.platform.clock.advanceBy(1000);
    }
};

// A QCoreApplication without a GUI is enough, as the players are fakes. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSingleMedia)
#include "tst_single_media.moc"
