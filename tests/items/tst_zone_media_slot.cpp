// One zone of a split screen with players the test drives: which content a zone shows, where its video
// comes from and when it is opened, the volume it plays at, its thumbnail and failed states, input
// changes, its text card, and that no player outlives its use.
#include "FakeVideoPlayer.h"
#include "LogCapture.h"
#include "VideoTestRig.h"
#include "items/announcement/AnnouncementCard.h"
#include "items/zones/ZoneMediaSlot.h"
#include "media/video/PlaybackWatch.h"
#include "media/video/ReopenBackoff.h"
#include "model/ZoneItem.h"

#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

class TestZoneMediaSlot : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    void eachKindOfZoneGetsItsView_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<ZoneMediaSlot::Kind>("kind");

        QTest::newRow("text") << R"({"id":1,"type":"Notice"})"_ba << ZoneMediaSlot::Text;
        QTest::newRow("picture by type")
            << R"({"id":1,"type":"photo","url":"/m/a"})"_ba << ZoneMediaSlot::Image;
        QTest::newRow("picture by extension") << R"({"id":1,"url":"/m/a.webp"})"_ba << ZoneMediaSlot::Image;
        QTest::newRow("web page") << R"({"id":1,"type":"iframe","url":"https://h.test/p"})"_ba
                                  << ZoneMediaSlot::Web;
        QTest::newRow("video") << R"({"id":1,"type":"video","url":"/m/a.mp4"})"_ba << ZoneMediaSlot::Video;
        QTest::newRow("php page is a video in a zone")
            << R"({"id":1,"url":"/m/a.php"})"_ba << ZoneMediaSlot::Video;
    }
    void eachKindOfZoneGetsItsView()
    {
        QFETCH(QByteArray, zone);
        QFETCH(ZoneMediaSlot::Kind, kind);
        VideoTestRig rig;
        ZoneMediaSlot slot(zoneOf(rig, zone), 0, true, rig.zoneServices());
        QCOMPARE(slot.kind(), kind);
        // Only a video zone opens a player; text and web zones show an item view of their own.
        QCOMPARE(rig.fakePlayers.size(), kind == ZoneMediaSlot::Video ? 1 : 0);
        QCOMPARE(slot.contentView() != nullptr, kind == ZoneMediaSlot::Text || kind == ZoneMediaSlot::Web);
    }

    void aVideoComesFromTheCacheOrStreamsWhileItDownloads()
    {
        LogCapture log;
        VideoTestRig rig;
        const QString cached = rig.mediaUrl(u"cached.mp4"_s);
        const QString path = rig.placeInCache(cached);
        const QString streamed = rig.mediaUrl(u"streamed.mp4"_s);
        rig.simulator.addFile(u"/media/streamed.mp4"_s, QByteArray(40000, 's'), "video/mp4");
        // Another download waits in the queue already: a zone's download takes its turn behind it.
        (void)rig.cache->fetchMedia(rig.mediaUrl(u"queued.mp4"_s));

        ZoneMediaSlot fromFile(videoZone(1, cached), 0, true, rig.zoneServices());
        ZoneMediaSlot fromNetwork(videoZone(2, streamed), 1, false, rig.zoneServices());
        QCOMPARE(rig.fakePlayers.size(), 2);
        QVERIFY(rig.fakePlayers.at(0)->fromFile);
        QCOMPARE(rig.fakePlayers.at(0)->source, QUrl::fromLocalFile(path));
        QVERIFY(!rig.fakePlayers.at(1)->fromFile);
        QCOMPARE(rig.fakePlayers.at(1)->source, QUrl(streamed));
        QVERIFY(rig.cache->queuedKeys().indexOf(streamed) > 0);

        for (int i = 0; i < 200 && !rig.cache->findCachedFile(streamed); ++i) {
            rig.platform.clock.advanceBy(250);
            QTest::qWait(10);
        }
        QVERIFY(rig.cache->findCachedFile(streamed).has_value());
        QCOMPARE(rig.requestsFor(cached), 0);
        QVERIFY(!log.anyContains(u"[ZoneMediaSlot]"_s));
    }

    void anOpenVideoLoopsAtTheZonesVolume_data()
    {
        QTest::addColumn<bool>("withSound");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("volume");
        QTest::newRow("zone with the sound") << true << false << 0.6;
        QTest::newRow("zone with the sound, muted") << true << true << 0.0;
        QTest::newRow("zone without the sound") << false << false << 0.0;
    }
    void anOpenVideoLoopsAtTheZonesVolume()
    {
        QFETCH(bool, withSound);
        QFETCH(bool, muted);
        QFETCH(double, volume);
        VideoTestRig rig;
        rig.audio.setVolume(0.6);
        rig.audio.setMuted(muted);
        ZoneMediaSlot slot(videoZone(1, rig.mediaUrl(u"a.mp4"_s)), 0, withSound, rig.zoneServices());
        FakeVideoPlayer* player = rig.fakePlayers.last();
        QVERIFY(!slot.isReady());
        QVERIFY(!slot.showsVideo());
        player->finishInitialize({}, 8000, QSize(1280, 720));
        QVERIFY(slot.isReady());
        QVERIFY(slot.showsVideo());
        QCOMPARE(slot.player(), player);
        QVERIFY(player->playing);
        QVERIFY(player->looping);
        QCOMPARE(player->currentVolume, volume);
    }

    void videosOpenPastTheTransitionOneZoneAfterTheOther()
    {
        VideoTestRig rig;
        const ZoneMediaSlot::Services services = rig.zoneServices(300, 150);
        ZoneMediaSlot first(videoZone(1, rig.mediaUrl(u"a.mp4"_s)), 0, true, services);
        ZoneMediaSlot third(videoZone(3, rig.mediaUrl(u"c.mp4"_s)), 2, false, services);
        // Neither a player nor a video output is taken before the zone's turn.
        QVERIFY(rig.fakePlayers.isEmpty());
        rig.platform.clock.advanceBy(299);
        QVERIFY(rig.fakePlayers.isEmpty());
        QVERIFY(!first.wantsOutput());
        rig.platform.clock.advanceBy(1);
        QCOMPARE(rig.fakePlayers.size(), 1);
        QVERIFY(first.wantsOutput());
        QVERIFY(!third.wantsOutput());
        QCOMPARE(first.player(), nullptr);
        rig.platform.clock.advanceBy(299);
        QCOMPARE(rig.fakePlayers.size(), 1);
        rig.platform.clock.advanceBy(1);
        QCOMPARE(rig.fakePlayers.size(), 2);
        QVERIFY(third.wantsOutput());
    }

    void aSlotGoneBeforeItsOpenOpensNothing()
    {
        VideoTestRig rig;
        {
            ZoneMediaSlot slot(videoZone(1, rig.mediaUrl(u"a.mp4"_s)), 0, true, rig.zoneServices(300));
        }
        rig.platform.clock.advanceBy(1000);
        QVERIFY(rig.fakePlayers.isEmpty());
    }

    void theSoundAndTheVolumeFollowLive()
    {
        VideoTestRig rig;
        rig.audio.setVolume(0.5);
        ZoneMediaSlot slot(videoZone(1, rig.mediaUrl(u"a.mp4"_s)), 0, false, rig.zoneServices());
        FakeVideoPlayer* player = rig.fakePlayers.last();
        // Before the player is open nothing is set on it.
        slot.setWithSound(true);
        QCOMPARE(player->currentVolume, -1.0);
        player->finishInitialize();
        QCOMPARE(player->currentVolume, 0.5);
        slot.setWithSound(false);
        QCOMPARE(player->currentVolume, 0.0);
        rig.audio.setVolume(0.9);
        QCOMPARE(player->currentVolume, 0.0);
        slot.setWithSound(true);
        QCOMPARE(player->currentVolume, 0.9);
        rig.audio.setMuted(true);
        QCOMPARE(player->currentVolume, 0.0);
        QCOMPARE(rig.fakePlayers.size(), 1);
    }

    void aVideoThatCannotBeOpenedShowsTheErrorView_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("with the zone's title") << u"Menu board"_s << u"Menu board"_s;
        QTest::newRow("without a title") << QString() << u"تعذر تشغيل المقطع"_s;
        QTest::newRow("with a blank title") << u"  "_s << u"تعذر تشغيل المقطع"_s;
    }
    void aVideoThatCannotBeOpenedShowsTheErrorView()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(u"broken.mp4"_s);
        ZoneMediaSlot slot(ZoneItem(4, title, url, rig.mediaUrl(u"thumb.jpg"_s), u"video"_s, nullptr), 0,
                           true, rig.zoneServices());
        QSignalSpy display(&slot, &ZoneMediaSlot::displayChanged);
        QPointer<FakeVideoPlayer> player = rig.fakePlayers.last();
        player->finishInitialize(u"Could not open file"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(slot.isFailed());
        QVERIFY(!slot.isReady());
        QVERIFY(!slot.showsVideo());
        QVERIFY(!player);
        QVERIFY(display.count() > 0);
        QCOMPARE(slot.videoErrorMessage(), message);
        QCOMPARE(slot.url(), url);
        // The error view takes the thumbnail's place.
        QCOMPARE(slot.thumbnailUrl(), QString());
        QCOMPARE(log.linesContaining(u"[ZoneMediaSlot]"_s),
                 QStringList{u"[ZoneMediaSlot] Error initializing video: Could not open file (URL: "_s + url +
                             u")"_s});
        // It stays failed: nothing is retried.
        rig.platform.clock.advanceBy(60000);
        QCOMPARE(rig.fakePlayers.size(), 1);
        QVERIFY(slot.isFailed());
    }

    void theThumbnailShowsUntilTheVideoIsOpen_data()
    {
        QTest::addColumn<QString>("thumbnail");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a picture") << u"/media/poster.jpg"_s << true;
        QTest::newRow("a path that says thumb, without extension") << u"/api/thumb/12"_s << true;
        QTest::newRow("a stream address") << u"/stream/12/poster.jpg"_s << false;
        QTest::newRow("not a picture") << u"/media/clip.mp4"_s << false;
        QTest::newRow("the text null") << u"NULL"_s << false;
        QTest::newRow("none") << QString() << false;
    }
    void theThumbnailShowsUntilTheVideoIsOpen()
    {
        QFETCH(QString, thumbnail);
        QFETCH(bool, shown);
        VideoTestRig rig;
        Json zone{{"id", 3}, {"type", "video"}, {"url", "/media/a.mp4"}};
        if (!thumbnail.isNull())
            zone["thumbnail_url"] = thumbnail.toStdString();
        ZoneMediaSlot slot(parseZoneItem(zone, rig.simulator.baseUrlText()), 0, true, rig.zoneServices());
        const QString expected = shown ? rig.simulator.url(thumbnail).toString() : QString();
        QCOMPARE(slot.thumbnailUrl(), expected);
        rig.fakePlayers.last()->finishInitialize();
        QCOMPARE(slot.thumbnailUrl(), QString());
    }

    void aVideoThatStopsIsOpenedAgain_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reopenSucceeds");
        QTest::newRow("frozen picture, reopened") << QString() << true;
        QTest::newRow("player gives up, reopened") << u"Internal data stream error."_s << true;
        QTest::newRow("frozen picture, the file is gone") << QString() << false;
    }
    void aVideoThatStopsIsOpenedAgain()
    {
        QFETCH(QString, failure);
        QFETCH(bool, reopenSucceeds);
        LogCapture log;
        VideoTestRig rig;
        rig.audio.setVolume(0.4);
        const QString url = rig.mediaUrl(u"stall.mp4"_s);
        const QString path = rig.placeInCache(url);
        ZoneMediaSlot slot(videoZone(1, url), 0, true, rig.zoneServices());
        QPointer<FakeVideoPlayer> first = rig.fakePlayers.last();
        first->finishInitialize({}, 20000);
        for (int i = 0; i < 8; ++i) {
            rig.platform.clock.advanceBy(250);
            first->moveTo(first->position + 250);
        }
        if (failure.isEmpty()) {
            rig.platform.clock.advanceBy(PlaybackWatch::kStallMs - 1);
            QCOMPARE(rig.fakePlayers.size(), 1);
            rig.platform.clock.advanceBy(PlaybackWatch::kCheckIntervalMs + 1);
        } else {
            first->failPlayback(failure);
        }
        QCOMPARE(rig.fakePlayers.size(), 2);
        const QString reason = failure.isEmpty() ? u"no progress for 4 s"_s : failure;
        QCOMPARE(log.linesContaining(u"[ZoneMediaSlot]"_s),
                 QStringList{u"[ZoneMediaSlot] Video stopped ("_s + reason + u"), reopening: "_s + url});
        // Opened again from the same file; the last picture stays until the new player is open.
        QPointer<FakeVideoPlayer> second = rig.fakePlayers.last();
        QCOMPARE(second->source, QUrl::fromLocalFile(path));
        QCOMPARE(slot.player(), first.data());
        QVERIFY(slot.showsVideo());

        second->finishInitialize(reopenSucceeds ? QString() : u"Resource not found."_s, 20000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        if (reopenSucceeds) {
            QCOMPARE(slot.player(), second.data());
            QVERIFY(second->playing);
            QCOMPARE(second->currentVolume, 0.4);
            QVERIFY(!slot.isFailed());
        } else {
            QVERIFY(!second);
            QCOMPARE(slot.player(), nullptr);
            QVERIFY(slot.isFailed());
            QVERIFY(!slot.showsVideo());
            // A cached file that does not open is not mended by waiting: it stays failed.
            rig.platform.clock.advanceBy(ReopenBackoff::kMaxDelayMs);
            QCOMPARE(rig.fakePlayers.size(), 2);
        }
    }

    // A zone streamed on a cache miss that stops, and then does not open again: its error view shows
    // while it is tried again after the growing wait of a dying live stream, until it opens, from the
    // network or from its file when that has arrived meanwhile.
    void aStreamedZoneThatDoesNotReopenIsTriedAgain_data()
    {
        QTest::addColumn<bool>("fileArrives");
        QTest::newRow("the server comes back") << false;
        QTest::newRow("its file arrives in the cache") << true;
    }
    void aStreamedZoneThatDoesNotReopenIsTriedAgain()
    {
        QFETCH(bool, fileArrives);
        LogCapture log;
        VideoTestRig rig;
        const QString url = rig.mediaUrl(u"away.mp4"_s);
        SimulatedResponse away = SimulatedResponse::raw(503, "text/html", "away");
        rig.simulator.setRoute("GET", u"/media/away.mp4"_s, away);
        ZoneMediaSlot slot(videoZone(1, url), 0, true, rig.zoneServices());
        QPointer<FakeVideoPlayer> first = rig.fakePlayers.last();
        QVERIFY(!first->fromFile);
        first->finishInitialize({}, 20000);
        for (int i = 0; i < 8; ++i) {
            rig.platform.clock.advanceBy(250);
            first->moveTo(first->position + 250);
        }
        first->failPlayback(u"Could not read from resource."_s);
        QCOMPARE(rig.fakePlayers.size(), 2);

        const QList<int> waits = {2, 4, 8, 16};
        for (int wait : waits) {
            log.clear();
            rig.fakePlayers.last()->finishInitialize(u"Could not connect to server"_s);
            QVERIFY(slot.isFailed());
            QVERIFY(!slot.showsVideo());
            QCOMPARE(
                log.linesContaining(
                       u"[ZoneMediaSlot] Video did not open again, reopening in %1 s: "_s.arg(wait) + url)
                    .size(),
                1);
            const qsizetype made = rig.fakePlayers.size();
            rig.platform.clock.advanceBy(wait * 1000 - 1);
            QCOMPARE(rig.fakePlayers.size(), made);
            rig.platform.clock.advanceBy(1);
            QCOMPARE(rig.fakePlayers.size(), made + 1);
            QVERIFY(!rig.fakePlayers.last()->fromFile);
        }

        log.clear();
        rig.fakePlayers.last()->finishInitialize(u"Could not connect to server"_s);
        const qsizetype made = rig.fakePlayers.size();
        if (fileArrives) {
            // Long before the next wait of 32 s is over.
            rig.simulator.clearRoutes();
            rig.simulator.addFile(u"/media/away.mp4"_s, QByteArray(40000, 'a'), "video/mp4");
            (void)rig.cache->fetchMedia(url);
            // The cache's pauses between downloads pass on the clock, 25 s at most: short of the next wait.
            for (int i = 0; i < 100 && rig.fakePlayers.size() == made; ++i) {
                rig.platform.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
                QTest::qWait(5);
            }
            QCOMPARE(rig.fakePlayers.size(), made + 1);
            QVERIFY(rig.fakePlayers.last()->fromFile);
        } else {
            rig.platform.clock.advanceBy(32000);
            QCOMPARE(rig.fakePlayers.size(), made + 1);
        }
        FakeVideoPlayer* back = rig.fakePlayers.last();
        back->finishInitialize({}, 20000);
        QCOMPARE(slot.player(), back);
        QVERIFY(slot.showsVideo());
        QVERIFY(!slot.isFailed());
        QVERIFY(back->playing);
    }

    // The same server without ranges on the zone's first open: the zone shows its error view until its
    // file is cached, then plays it.
    void aZoneWhoseStreamDoesNotOpenPlaysItsFileOnceCached()
    {
        VideoTestRig rig;
        const QString url = rig.mediaUrl(u"whole.mp4"_s);
        SimulatedResponse held = SimulatedResponse::raw(200, "video/mp4", QByteArray(40000, 'w'));
        held.held = true;
        rig.simulator.setRoute("GET", u"/media/whole.mp4"_s, held);
        ZoneMediaSlot slot(videoZone(1, url), 0, false, rig.zoneServices());
        rig.fakePlayers.last()->finishInitialize(u"Server does not support seeking."_s);
        QVERIFY(slot.isFailed());
        QCOMPARE(rig.fakePlayers.size(), 1);

        QTRY_COMPARE(rig.simulator.waitingConnectionCount(), 1);
        rig.simulator.releasePiece();
        QTRY_COMPARE(rig.fakePlayers.size(), 2);
        FakeVideoPlayer* file = rig.fakePlayers.last();
        QVERIFY(file->fromFile);
        file->finishInitialize();
        QCOMPARE(slot.player(), file);
        QVERIFY(!slot.isFailed());
        QCOMPARE(file->currentVolume, 0.0);
        // Opened once more, not again and again.
        for (qint64 played = 0; played < ReopenBackoff::kMaxDelayMs; played += 250) {
            rig.platform.clock.advanceBy(250);
            file->moveTo(file->position + 250);
        }
        QCOMPARE(rig.fakePlayers.size(), 2);
    }

    void onlyAnotherAddressOrTypeStartsTheZoneOver()
    {
        VideoTestRig rig;
        rig.audio.setVolume(0.7);
        const QString first = rig.mediaUrl(u"a.mp4"_s);
        ZoneMediaSlot slot(videoZone(1, first), 0, false, rig.zoneServices());
        QPointer<FakeVideoPlayer> player = rig.fakePlayers.last();
        player->finishInitialize();

        // Same address and type: the video plays on, only its volume follows the sound.
        slot.setInput(ZoneItem(1, u"Renamed"_s, first, QString(), u"video"_s, nullptr), true);
        QCOMPARE(slot.player(), player.data());
        QCOMPARE(player->currentVolume, 0.7);
        QCOMPARE(slot.title(), u"Renamed"_s);
        QCOMPARE(rig.fakePlayers.size(), 1);

        // A new address: the old player goes, a new one opens.
        const QString second = rig.mediaUrl(u"b.mp4"_s);
        const quint64 generation = slot.generation();
        slot.setInput(videoZone(1, second), true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!player);
        QVERIFY(slot.generation() > generation);
        QVERIFY(!slot.isReady());
        QCOMPARE(slot.identity(), u"zone_1_video_"_s + second);
        QCOMPARE(rig.fakePlayers.size(), 2);
        QCOMPARE(rig.fakePlayers.last()->source, QUrl(second));

        // A new type: the zone is a picture now and holds no player.
        slot.setInput(ZoneItem(1, QString(), second, QString(), u"image"_s, nullptr), true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(slot.kind(), ZoneMediaSlot::Image);
        QCOMPARE(slot.player(), nullptr);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    void aResultForAnEarlierInputIsDropped()
    {
        VideoTestRig rig;
        ZoneMediaSlot slot(videoZone(1, rig.mediaUrl(u"a.mp4"_s)), 0, true, rig.zoneServices());
        QPointer<FakeVideoPlayer> stale = rig.fakePlayers.last();
        slot.setInput(videoZone(1, rig.mediaUrl(u"b.mp4"_s)), true);
        FakeVideoPlayer* current = rig.fakePlayers.last();

        // The first video opens late, or fails late: neither touches the slot.
        stale->finishInitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!stale);
        QVERIFY(!slot.isReady());
        QVERIFY(!slot.isFailed());
        current->finishInitialize();
        QCOMPARE(slot.player(), current);
    }

    void aWebZoneShowsThePageWithoutRefresh()
    {
        VideoTestRig rig;
        const Json custom{{"refresh_interval", "30"}, {"html", "<p>not for zones</p>"}};
        const ZoneItem zone(5, u"Menu"_s, u"https://h.test/menu"_s, QString(), u"website"_s, &custom);
        const ItemViewRequest request = ZoneMediaSlot::contentViewRequest(zone);
        QCOMPARE(request.kind, ItemViewKind::Web);
        QCOMPARE(request.identity, u"zone_web_5_https://h.test/menu"_s);
        QVERIFY(request.web.has_value());
        QCOMPARE(request.web->address(), u"https://h.test/menu"_s);
        QCOMPARE(request.web->html(), std::nullopt);
        QCOMPARE(request.web->refreshIntervalSeconds(), 0);
        QVERIFY(!request.onEnded);

        ZoneMediaSlot slot(zone, 0, true, rig.zoneServices());
        QVERIFY(slot.contentView());
        QCOMPARE(slot.contentView()->kind(), ItemViewKind::Web);
        QCOMPARE(slot.contentView()->identity(), request.identity);
        // A new address is a new page; the old one is let go.
        QPointer<ItemView> page = slot.contentView();
        slot.setInput(ZoneItem(5, u"Menu"_s, u"https://h.test/other"_s, QString(), u"website"_s, nullptr),
                      true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
        QCOMPARE(slot.contentView()->identity(), u"zone_web_5_https://h.test/other"_s);
    }

    void aTextZoneIsACardThatNeverEnds()
    {
        VideoTestRig rig;
        const Json custom{{"body", "Opening hours"}, {"duration", "4"}, {"bgColor", "#123456"}};
        ZoneMediaSlot slot(ZoneItem(7, u"Hours"_s, QString(), QString(), u"text"_s, &custom), 1, false,
                           rig.zoneServices());
        auto* card = qobject_cast<AnnouncementCard*>(slot.contentView());
        QVERIFY(card);
        QCOMPARE(card->kind(), ItemViewKind::Announcement);
        QCOMPARE(card->identity(), u"zone_text_7"_s);
        QCOMPARE(card->title(), u"Hours"_s);
        QCOMPARE(card->body(), u"Opening hours"_s);
        // A zone passes no duration of its own: the custom content's counts.
        QCOMPARE(card->durationMs(), 4000);
        rig.platform.clock.advanceBy(4000);
        QVERIFY(card->isFinished());
        QCOMPARE(card->progress(), 1.0);
        rig.platform.clock.advanceBy(60000);
        QCOMPARE(slot.contentView(), card);

        // New texts for the same zone redraw the card; its clock is not restarted.
        const Json edited{{"body", "Closed today"}, {"duration", "4"}};
        slot.setInput(ZoneItem(7, u"Hours"_s, QString(), QString(), u"text"_s, &edited), false);
        QCOMPARE(slot.contentView(), card);
        QCOMPARE(card->body(), u"Closed today"_s);
        QVERIFY(card->isFinished());
    }

private:
    static ZoneItem zoneOf(const VideoTestRig& rig, const QByteArray& json)
    {
        return parseZoneItem(Json::parse(json.toStdString()), rig.simulator.baseUrlText());
    }
    static ZoneItem videoZone(qint64 id, const QString& url)
    {
        return ZoneItem(id, u"Zone"_s, url, QString(), u"video"_s, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestZoneMediaSlot)
#include "tst_zone_media_slot.moc"
