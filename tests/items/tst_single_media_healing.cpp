// SingleMedia heals its playback: a video that stops moving is opened again, a live stream that dies
// is opened again after a growing wait; each stop is logged once.
#include "FakeVideoPlayer.h"
#include "LogCapture.h"
#include "VideoTestRig.h"
#include "media/video/PlaybackWatch.h"
#include "media/video/ReopenBackoff.h"

#include <QTest>

namespace {

// Playback that moves on in steps of `stepMs` for `forMs`, as a backend reports it.
void play(VideoTestRig& rig, FakeVideoPlayer* player, qint64 forMs, qint64 stepMs = 250)
{
    for (qint64 played = 0; played < forMs; played += stepMs) {
        rig.platform.clock.advanceBy(stepMs);
        player->moveTo(player->position + stepMs);
    }
}

} // namespace

class TestSingleMediaHealing : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    void stoppedVideoIsReopened_data()
    {
        QTest::addColumn<bool>("playsFirst");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<qint64>("detectedWithinMs");
        QTest::newRow("frozen in the middle") << true << QString() << PlaybackWatch::kStallMs + 1000;
        QTest::newRow("never leaves its first picture")
            << false << QString() << PlaybackWatch::kStallMs + 1000;
        QTest::newRow("player gives up") << true << QStringLiteral("Internal data stream error.") << 0LL;
    }
    void stoppedVideoIsReopened()
    {
        QFETCH(bool, playsFirst);
        QFETCH(QString, failure);
        QFETCH(qint64, detectedWithinMs);
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("stall.mp4"));
        const QString path = rig.placeInCache(url);
        int ends = 0;
        auto view = rig.makeView(url, true, [&] { ++ends; });
        QPointer<FakeVideoPlayer> first = rig.fakePlayers.last();
        first->finishInitialize({}, 20000);
        if (playsFirst)
            play(rig, first, 3000);

        if (!failure.isEmpty()) {
            first->failPlayback(failure);
        } else {
            // Just short of the limit nothing happens: a slow moment is not a stall.
            rig.platform.clock.advanceBy(PlaybackWatch::kStallMs - 1);
            QCOMPARE(rig.fakePlayers.size(), 1);
            rig.platform.clock.advanceBy(detectedWithinMs - PlaybackWatch::kStallMs + 1);
        }
        QCOMPARE(rig.fakePlayers.size(), 2);
        const QString reason = failure.isEmpty() ? QStringLiteral("no progress for 4 s") : failure;
        QCOMPARE(log.linesContaining(QStringLiteral("[SingleMedia] Video stopped (") + reason +
                                     QStringLiteral("), reopening: ") + url)
                     .size(),
                 1);

        // Opened again from the same cached file; the frozen picture stays until the new one is there.
        QPointer<FakeVideoPlayer> second = rig.fakePlayers.last();
        QVERIFY(second->fromFile);
        QCOMPARE(second->source, QUrl::fromLocalFile(path));
        QCOMPARE(view->displayedPlayer(), first.data());
        second->finishInitialize({}, 20000);
        QCOMPARE(view->currentPlayer(), second.data());
        QVERIFY(second->playing);
        rig.platform.clock.advanceBy(SingleMedia::kRetireDelayMs);
        QVERIFY(first.isNull() || first->isReleased());

        // The reopened video plays on: no second stop, and its end is still reported.
        play(rig, second, 19750);
        QCOMPARE(rig.fakePlayers.size(), 2);
        QCOMPARE(log.linesContaining(QStringLiteral("reopening")).size(), 1);
        QCOMPARE(ends, 1);
    }

    void movingVideoIsLeftAlone_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("stepMs");
        QTest::newRow("long video reported every 100 ms") << 600000LL << 100LL;
        QTest::newRow("short loop wrapping round to 0") << 2000LL << 250LL;
        QTest::newRow("positions heard only every 3 s") << 600000LL << 3000LL;
    }
    void movingVideoIsLeftAlone()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, stepMs);
        LogCapture log;
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("fine.mp4")));
        FakeVideoPlayer* player = rig.fakePlayers.last();
        player->finishInitialize({}, durationMs);
        for (qint64 played = 0; played < 120000; played += stepMs) {
            rig.platform.clock.advanceBy(stepMs);
            player->moveTo((played + stepMs) % durationMs);
        }
        QCOMPARE(rig.fakePlayers.size(), 1);
        QVERIFY(!log.anyContains(QStringLiteral("stopped")));
    }

    void preparedPlayerIsNotWatchedUntilShown()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        rig.placeInCache(url);
        rig.preload->prepare(url);
        rig.fakePlayers.last()->finishInitialize();
        // Paused at 0 for a minute while it waits for its turn: that is no stall.
        rig.platform.clock.advanceBy(60000);
        QCOMPARE(rig.fakePlayers.size(), 1);
        auto view = rig.makeView(url);
        QCOMPARE(view->currentPlayer(), rig.fakePlayers.first());
        rig.platform.clock.advanceBy(PlaybackWatch::kStallMs + 1000);
        QCOMPARE(rig.fakePlayers.size(), 2);
    }

    void liveStreamIsReopenedWithAGrowingWait()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString stream = rig.mediaUrl(QStringLiteral("live/index.m3u8"));
        const QString prefix = QStringLiteral("[SingleMedia] ");
        SingleMedia view(ItemViewKind::LiveVideo, QStringLiteral("live_video_") + stream, stream, true, {},
                         rig.services());
        QPointer<FakeVideoPlayer> first = rig.fakePlayers.last();
        first->finishInitialize({}, -1);
        play(rig, first, 5000);

        // The source goes away: the last picture stays, the stream is tried again 2 s later.
        first->failPlayback(QStringLiteral("Stream ended"));
        QCOMPARE(log.linesContaining(prefix +
                                     QStringLiteral("Live stream stopped (Stream ended), reopening "
                                                    "in 2 s: ") +
                                     stream)
                     .size(),
                 1);
        QCOMPARE(view.displayedPlayer(), first.data());
        rig.platform.clock.advanceBy(1999);
        QCOMPARE(rig.fakePlayers.size(), 1);
        rig.platform.clock.advanceBy(1);
        QCOMPARE(rig.fakePlayers.size(), 2);
        QVERIFY(!rig.fakePlayers.last()->fromFile);
        QCOMPARE(rig.fakePlayers.last()->source, QUrl(stream));

        // Still off the air: each failed attempt waits twice as long as the one before.
        const QList<int> waits = {4, 8, 16, 32, 60, 60};
        for (int wait : waits) {
            log.clear();
            rig.fakePlayers.last()->finishInitialize(QStringLiteral("Not Found"));
            QCOMPARE(
                log.linesContaining(QStringLiteral("Error initializing video controller: Not Found")).size(),
                1);
            QCOMPARE(log.linesContaining(
                            prefix +
                            QStringLiteral("Live stream did not open, reopening in %1 s: ").arg(wait) +
                            stream)
                         .size(),
                     1);
            const qsizetype made = rig.fakePlayers.size();
            rig.platform.clock.advanceBy(wait * 1000 - 1);
            QCOMPARE(rig.fakePlayers.size(), made);
            rig.platform.clock.advanceBy(1);
            QCOMPARE(rig.fakePlayers.size(), made + 1);
        }

        // Back on the air: it shows, and a stall soon after waits longer still ...
        QPointer<FakeVideoPlayer> back = rig.fakePlayers.last();
        back->finishInitialize({}, -1);
        QCOMPARE(view.currentPlayer(), back.data());
        play(rig, back, 10000);
        rig.platform.clock.advanceBy(PlaybackWatch::kStallMs + 1000);
        QCOMPARE(log.linesContaining(QStringLiteral("Live stream stopped (no progress for 4 s), reopening in "
                                                    "60 s"))
                     .size(),
                 1);
        rig.platform.clock.advanceBy(60000);
        // ... while one that played for a while before it died starts from the shortest wait again.
        QPointer<FakeVideoPlayer> steady = rig.fakePlayers.last();
        steady->finishInitialize({}, -1);
        play(rig, steady, ReopenBackoff::kRecoveredAfterMs);
        steady->failPlayback(QStringLiteral("Stream ended"));
        QCOMPARE(log.linesContaining(QStringLiteral("Live stream stopped (Stream ended), reopening in 2 s"))
                     .size(),
                 1);
        QCOMPARE(view.displayedPlayer(), steady.data());
    }

    void newInputCancelsAPendingReopen()
    {
        VideoTestRig rig;
        const QString stream = rig.mediaUrl(QStringLiteral("live/a.m3u8"));
        SingleMedia view(ItemViewKind::LiveVideo, QStringLiteral("live_video_") + stream, stream, true, {},
                         rig.services());
        rig.fakePlayers.last()->finishInitialize({}, -1);
        rig.fakePlayers.last()->failPlayback(QStringLiteral("Stream ended"));
        view.setInput(rig.mediaUrl(QStringLiteral("live/b.m3u8")), true);
        QCOMPARE(rig.fakePlayers.size(), 2);
        rig.platform.clock.advanceBy(ReopenBackoff::kMaxDelayMs);
        QCOMPARE(rig.fakePlayers.size(), 2);
        QCOMPARE(rig.fakePlayers.last()->source, QUrl(rig.mediaUrl(QStringLiteral("live/b.m3u8"))));
    }

    // A stream the backend cannot open (a server that cannot seek) while the cache downloads the same
    // file: the view opens the file as soon as it is cached, whether that happens after the failure or
    // while the stream was still being opened.
    void streamThatDoesNotOpenPlaysItsFileOnceCached_data()
    {
        QTest::addColumn<bool>("cachedFirst");
        QTest::newRow("file cached after the failed open") << false;
        QTest::newRow("file cached while the stream was opening") << true;
    }
    void streamThatDoesNotOpenPlaysItsFileOnceCached()
    {
        QFETCH(bool, cachedFirst);
        LogCapture log;
        VideoTestRig rig;
        SimulatedResponse held = SimulatedResponse::raw(200, "video/mp4", QByteArray(40000, 'v'));
        held.held = true;
        rig.simulator.setRoute("GET", QStringLiteral("/media/whole.mp4"), held);
        const QString url = rig.mediaUrl(QStringLiteral("whole.mp4"));
        const auto release = [&] {
            QTRY_COMPARE(rig.simulator.waitingConnectionCount(), 1);
            rig.simulator.releasePiece();
            QTRY_VERIFY(rig.cache->findCachedFile(url).has_value());
        };

        int ends = 0;
        auto view = rig.makeView(url, true, [&] { ++ends; });
        QPointer<FakeVideoPlayer> stream = rig.fakePlayers.last();
        QVERIFY(!stream->fromFile);
        if (cachedFirst)
            release();
        stream->finishInitialize(QStringLiteral("Server does not support seeking."));
        if (!cachedFirst) {
            QCOMPARE(rig.fakePlayers.size(), 1);
            QVERIFY(!view->isReady());
            release();
        }
        QTRY_COMPARE(rig.fakePlayers.size(), 2);
        FakeVideoPlayer* file = rig.fakePlayers.last();
        QVERIFY(file->fromFile);
        QCOMPARE(file->source, QUrl::fromLocalFile(*rig.cache->findCachedFile(url)));
        file->finishInitialize({}, 20000);
        QCOMPARE(view->currentPlayer(), file);
        QVERIFY(view->isReady());
        QVERIFY(file->playing);
        QCOMPARE(log.linesContaining(QStringLiteral("[SingleMedia] Error initializing video controller: "
                                                    "Server does not support seeking. (URL: ") +
                                     url + u')')
                     .size(),
                 1);
        // Opened once more, not again and again.
        play(rig, file, 15000);
        QCOMPARE(rig.fakePlayers.size(), 2);
        QCOMPARE(ends, 0);
    }

    // A video that played and stopped, and then does not open again (the server went away for a
    // while): tried again after the growing wait of a dying live stream, with the last picture on
    // screen meanwhile.
    void videoThatPlayedIsTriedAgainWhenItDoesNotReopen()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("away.mp4"));
        rig.simulator.setRoute("GET", QStringLiteral("/media/away.mp4"),
                               SimulatedResponse::raw(503, "text/html", "away"));
        auto view = rig.makeView(url);
        QPointer<FakeVideoPlayer> first = rig.fakePlayers.last();
        first->finishInitialize({}, 20000);
        play(rig, first, 3000);
        first->failPlayback(QStringLiteral("Could not read from resource."));
        QCOMPARE(rig.fakePlayers.size(), 2);

        const QList<int> waits = {2, 4, 8};
        for (int wait : waits) {
            log.clear();
            rig.fakePlayers.last()->finishInitialize(QStringLiteral("Could not connect to server"));
            QCOMPARE(log.linesContaining(QStringLiteral("[SingleMedia] Video did not open again, reopening "
                                                        "in %1 s: ")
                                             .arg(wait) +
                                         url)
                         .size(),
                     1);
            QCOMPARE(view->displayedPlayer(), first.data());
            const qsizetype made = rig.fakePlayers.size();
            rig.platform.clock.advanceBy(wait * 1000 - 1);
            QCOMPARE(rig.fakePlayers.size(), made);
            rig.platform.clock.advanceBy(1);
            QCOMPARE(rig.fakePlayers.size(), made + 1);
        }
        FakeVideoPlayer* back = rig.fakePlayers.last();
        back->finishInitialize({}, 20000);
        QCOMPARE(view->currentPlayer(), back);
        QVERIFY(back->playing);
    }

    void videoThatDoesNotOpenIsNotTriedAgain()
    {
        VideoTestRig rig;
        auto view = rig.makeView(rig.mediaUrl(QStringLiteral("broken.mp4")));
        rig.fakePlayers.last()->finishInitialize(QStringLiteral("Could not determine type of stream."));
        rig.platform.clock.advanceBy(10 * ReopenBackoff::kMaxDelayMs);
        QCOMPARE(rig.fakePlayers.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleMediaHealing)
#include "tst_single_media_healing.moc"
