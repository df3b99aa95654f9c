// VideoPreload with players the test drives: where a prepared video comes from, the state it is left
// in, the limit of four, pruning, and that nothing prepared outlives the player screen.
#include "FakeVideoPlayer.h"
#include "LogCapture.h"
#include "VideoTestRig.h"
#include "model/PlaylistItem.h"

#include <QTest>

namespace {
PlaylistItem item(qint64 id, const QString& type, const QString& url)
{
    return PlaylistItem(id, type, QStringLiteral("item"), url, 10, nullptr);
}
} // namespace

class TestVideoPreload : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    void cachedVideoIsPreparedFromTheFile()
    {
        LogCapture log;
        VideoTestRig rig;
        rig.audio.setVolume(0.4);
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        const QString path = rig.placeInCache(url);
        rig.preload->prepare(QStringLiteral("  ") + url + QStringLiteral(" "));
        FakeVideoPlayer* player = rig.fakePlayers.last();
        QVERIFY(player->fromFile);
        QCOMPARE(player->source, QUrl::fromLocalFile(path));
        QVERIFY(rig.preload->isPreparing(url));
        QVERIFY(rig.preload->preparedKeys().isEmpty());

        player->position = 900;
        player->finishInitialize();
        QCOMPARE(rig.preload->preparedKeys(), QStringList{url});
        QVERIFY(!rig.preload->isPreparing(url));
        QVERIFY(player->looping);
        QCOMPARE(player->currentVolume, 0.4);
        QCOMPARE(player->position, 0);
        QVERIFY(!player->playing);
        QCOMPARE(player->pauseCalls, 1);
        QCOMPARE(log.linesContaining(
                        QStringLiteral("[VideoPreload] Pre-warmed video ready (from local cache): ") + url)
                     .size(),
                 1);
    }

    void uncachedVideoWaitsForItsDownload_data()
    {
        QTest::addColumn<bool>("served");
        QTest::addColumn<bool>("expectFile");
        QTest::addColumn<QString>("origin");
        QTest::newRow("downloaded then played from the file")
            << true << true << QStringLiteral("local cache");
        QTest::newRow("download failed so it streams") << false << false << QStringLiteral("network");
    }
    void uncachedVideoWaitsForItsDownload()
    {
        QFETCH(bool, served);
        QFETCH(bool, expectFile);
        QFETCH(QString, origin);
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("fresh.mp4"));
        if (served)
            rig.simulator.addFile(QStringLiteral("/media/fresh.mp4"), QByteArray(50000, 'f'), "video/mp4");
        rig.preload->prepare(url);
        QVERIFY(rig.fakePlayers.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.fakePlayers.isEmpty(), 10000);
        FakeVideoPlayer* player = rig.fakePlayers.last();
        QCOMPARE(player->fromFile, expectFile);
        if (!expectFile)
            QCOMPARE(player->source, QUrl(url));
        QCOMPARE(rig.requestsFor(url), 1);
        player->finishInitialize();
        QCOMPARE(log.linesContaining(QStringLiteral("[VideoPreload] Pre-warmed video ready (from ") + origin +
                                     QStringLiteral("): ") + url)
                     .size(),
                 1);
    }

    void preparingTwiceOpensOnce()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        rig.placeInCache(url);
        rig.preload->prepare(url);
        rig.preload->prepare(url);
        QCOMPARE(rig.fakePlayers.size(), 1);
        rig.fakePlayers.last()->finishInitialize();
        rig.preload->prepare(url);
        QCOMPARE(rig.fakePlayers.size(), 1);
        rig.preload->prepare(QString());
        rig.preload->prepare(QStringLiteral("   "));
        QCOMPARE(rig.fakePlayers.size(), 1);
    }

    void preparingBeyondTheLimitReleasesTheOldest()
    {
        VideoTestRig rig;
        QStringList urls;
        const int count = VideoPreload::kMaxPrepared + 1;
        for (int i = 1; i <= count; ++i) {
            urls << rig.mediaUrl(QStringLiteral("v%1.mp4").arg(i));
            rig.placeInCache(urls.last());
            rig.preload->prepare(urls.last());
            rig.fakePlayers.last()->finishInitialize();
        }
        QVERIFY(rig.fakePlayers.at(0)->isReleased());
        for (int i = 1; i < count; ++i)
            QVERIFY(!rig.fakePlayers.at(i)->isReleased());
        QCOMPARE(rig.preload->preparedKeys(), urls.mid(1));
    }

    void limitHoldsWhenPreparationsFinishTogether()
    {
        VideoTestRig rig;
        for (int i = 1; i <= 6; ++i) {
            const QString url = rig.mediaUrl(QStringLiteral("v%1.mp4").arg(i));
            rig.placeInCache(url);
            rig.preload->prepare(url);
        }
        for (const auto& player : std::as_const(rig.fakePlayers))
            player->finishInitialize();
        QCOMPARE(rig.preload->preparedCount(), VideoPreload::kMaxPrepared);
    }

    void failedPreparationIsLoggedAndForgotten()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("bad.mp4"));
        rig.placeInCache(url);
        rig.preload->prepare(url);
        rig.fakePlayers.last()->finishInitialize(QStringLiteral("Could not demultiplex stream."));
        QCOMPARE(log.linesContaining(QStringLiteral("[VideoPreload] Note: preload skipped for ") + url +
                                     QStringLiteral(": Could not demultiplex stream."))
                     .size(),
                 1);
        QVERIFY(rig.fakePlayers.last()->isReleased());
        QVERIFY(rig.preload->preparedKeys().isEmpty());
        QVERIFY(!rig.preload->isPreparing(url));
        // A later turn may try again.
        rig.preload->prepare(url);
        QCOMPARE(rig.fakePlayers.size(), 2);
    }

    void pruneKeepsOnlyVideosStillPlayed()
    {
        VideoTestRig rig;
        const QString kept = rig.mediaUrl(QStringLiteral("kept.mp4"));
        const QString dropped = rig.mediaUrl(QStringLiteral("dropped.mp4"));
        const QString becomesPicture = rig.mediaUrl(QStringLiteral("same.mp4"));
        const QList<PlaylistItem> items = {item(1, QStringLiteral("video"), kept),
                                           item(2, QStringLiteral("image"), becomesPicture),
                                           item(3, QStringLiteral("text"), dropped)};
        for (const QString& url : {dropped, becomesPicture}) {
            rig.placeInCache(url);
            rig.preload->prepare(url);
            rig.fakePlayers.last()->finishInitialize();
        }
        rig.preload->pruneTo(items);
        QVERIFY(rig.preload->preparedKeys().isEmpty());
        QVERIFY(rig.fakePlayers.at(0)->isReleased());
        QVERIFY(rig.fakePlayers.at(1)->isReleased());

        rig.placeInCache(kept);
        rig.preload->prepare(kept);
        rig.fakePlayers.last()->finishInitialize();
        const QString opening = rig.mediaUrl(QStringLiteral("opening.mp4"));
        rig.placeInCache(opening);
        rig.preload->prepare(opening);
        rig.preload->pruneTo(items);
        QCOMPARE(rig.preload->preparedKeys(), QStringList{kept});
        // A preparation under way is not interrupted.
        QVERIFY(rig.preload->isPreparing(opening));
        rig.fakePlayers.last()->finishInitialize();
        QCOMPARE(rig.preload->preparedKeys(), (QStringList{kept, opening}));
    }

    void releaseAllDropsPreparedAndLateOnes()
    {
        VideoTestRig rig;
        const QString ready = rig.mediaUrl(QStringLiteral("ready.mp4"));
        const QString late = rig.mediaUrl(QStringLiteral("late.mp4"));
        rig.placeInCache(ready);
        rig.placeInCache(late);
        rig.preload->prepare(ready);
        rig.fakePlayers.last()->finishInitialize();
        rig.preload->prepare(late);
        QPointer<FakeVideoPlayer> latePlayer = rig.fakePlayers.last();

        rig.preload->releaseAll();
        QVERIFY(rig.fakePlayers.first()->isReleased());
        QVERIFY(rig.preload->preparedKeys().isEmpty());
        QVERIFY(!rig.preload->isPreparing(late));
        latePlayer->finishInitialize();
        QVERIFY(latePlayer->isReleased());
        QVERIFY(rig.preload->preparedKeys().isEmpty());
    }

    // As the player builds it: the opening waits until the item that asked for it has appeared.
    void settleDelayHoldsTheOpeningBack()
    {
        VideoTestRig rig;
        VideoPreload preload(*rig.cache, rig.players, rig.audio, rig.platform.clock,
                             VideoPreload::kSettleDelayMs);
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        rig.placeInCache(url);
        preload.prepare(url);
        QVERIFY(preload.isPreparing(url));
        preload.prepare(url);
        rig.platform.clock.advanceBy(VideoPreload::kSettleDelayMs - 1);
        QVERIFY(rig.fakePlayers.isEmpty());
        rig.platform.clock.advanceBy(1);
        QCOMPARE(rig.fakePlayers.size(), 1);
        rig.fakePlayers.last()->finishInitialize();
        QCOMPARE(preload.preparedKeys(), QStringList{url});

        // The player screen closes while an opening waits: nothing opens afterwards.
        const QString other = rig.mediaUrl(QStringLiteral("other.mp4"));
        rig.placeInCache(other);
        preload.prepare(other);
        preload.releaseAll();
        rig.platform.clock.advanceBy(VideoPreload::kSettleDelayMs);
        QCOMPARE(rig.fakePlayers.size(), 1);
        QVERIFY(!preload.isPreparing(other));
    }

    void takeHandsOverOnce()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(QStringLiteral("next.mp4"));
        rig.placeInCache(url);
        rig.preload->prepare(url);
        rig.fakePlayers.last()->finishInitialize();
        std::unique_ptr<VideoPlayer> taken(rig.preload->take(url));
        QCOMPARE(taken.get(), rig.fakePlayers.last());
        QVERIFY(!rig.preload->take(url));
        // Taken players no longer follow the preloader's volume.
        rig.audio.setMuted(true);
        QCOMPARE(rig.fakePlayers.last()->currentVolume, 1.0);
    }
};

QTEST_GUILESS_MAIN(TestVideoPreload)
#include "tst_video_preload.moc"
