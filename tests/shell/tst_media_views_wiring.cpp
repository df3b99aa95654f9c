// The player's own item view factory: pictures, playlist videos and the live stream as video are all
// SingleMedia views with the process-wide preloader behind them; split screens are MultiZoneLayout views
// on the same players. Media are local file:// clips, so nothing leaves the machine.
#include "LogCapture.h"
#include "PlayerItemViews.h"
#include "items/ItemViewRequest.h"
#include "items/SingleMedia.h"
#include "items/announcement/AnnouncementCard.h"
#include "items/zones/MultiZoneLayout.h"
#include "media/video/VideoPlayer.h"
#include "media/video/VideoPreload.h"
#include "model/LiveIndicator.h"
#include "model/PlaylistItem.h"
#include "model/ViewIdentity.h"

#include <QDir>
#include <QTest>

namespace {
QString clipUrl(const QString& name)
{
    return QUrl::fromLocalFile(QDir(qEnvironmentVariable("VELQUOR_TEST_VIDEOS")).filePath(name)).toString();
}
} // namespace

class TestMediaViewsWiring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(QUrl(clipUrl(QStringLiteral("clip-480p.mp4"))).toLocalFile()))
            QSKIP("VELQUOR_TEST_VIDEOS does not name the generated clips (scripts/make-test-videos.sh)");
    }

    void mediaKindsGetSingleMedia_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<ItemViewKind::Value>("kind");
        QTest::newRow("picture item")
            << QStringLiteral("image") << QStringLiteral("still.png") << false << ItemViewKind::Image;
        QTest::newRow("video item") << QStringLiteral("video") << QStringLiteral("clip-480p.mp4") << true
                                    << ItemViewKind::Video;
    }
    void mediaKindsGetSingleMedia()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(bool, isVideo);
        QFETCH(ItemViewKind::Value, kind);
        PlayerItemViews views;
        ItemViewFactory* factory = views.factory.get();

        const PlaylistItem item(7, type, QStringLiteral("item"), clipUrl(name), 10, nullptr);
        int ends = 0;
        const ItemViewRequest request = itemViewRequestFor(item, QString(), [&] { ++ends; });
        QCOMPARE(request.kind, kind);
        std::unique_ptr<ItemView> view(factory->create(request, nullptr));
        auto* media = qobject_cast<SingleMedia*>(view.get());
        QVERIFY(media);
        QCOMPARE(media->identity(), QStringLiteral("media_7"));
        QCOMPARE(media->isVideo(), isVideo);
        QCOMPARE(media->images(), &views.context.imageServices());
        if (isVideo)
            QTRY_VERIFY_WITH_TIMEOUT(media->isReady(), 20000);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(VideoPlayer::liveCount(), 0);
    }

    void liveStreamPlaysAsVideoWithoutEnd()
    {
        PlayerItemViews views;
        ItemViewFactory* factory = views.factory.get();

        const QString stream = clipUrl(QStringLiteral("live/index.m3u8"));
        const LiveIndicator live(true, QStringLiteral("top-left"), true, QStringLiteral("Live"), stream,
                                 QStringLiteral("hls"));
        const ItemViewRequest request = liveViewRequestFor(live);
        std::unique_ptr<ItemView> view(factory->create(request, nullptr));
        auto* media = qobject_cast<SingleMedia*>(view.get());
        QVERIFY(media);
        QCOMPARE(media->kind(), ItemViewKind::LiveVideo);
        QCOMPARE(media->identity(), QStringLiteral("live_video_") + stream);
        QVERIFY(media->isVideo());
        QTRY_VERIFY_WITH_TIMEOUT(media->isReady(), 20000);
        // Past the stream's end it loops on; there is nothing to report its end to.
        VideoPlayer* player = media->currentPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(
            player->durationMs() > 0 && player->positionMs() >= player->durationMs() - 250, 15000);
        QVERIFY(!media->endSignalled());
        QCOMPARE(media->currentPlayer(), player);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(VideoPlayer::liveCount(), 0);
    }

    void splitItemsGetTheMultiZoneLayout()
    {
        PlayerItemViews views;
        ItemViewFactory* factory = views.factory.get();

        const nlohmann::ordered_json custom{
            {"layout", "two_rows"},
            {"zones",
             {{{"id", 1}, {"type", "video"}, {"url", clipUrl(QStringLiteral("clip-480p.mp4")).toStdString()}},
              {{"id", 2}, {"type", "text"}, {"custom_content", {{"body", "hello"}}}}}}};
        const PlaylistItem item(8, QStringLiteral("split"), QStringLiteral("item"), std::nullopt, 20,
                                &custom);
        const ItemViewRequest request = itemViewRequestFor(item, QString(), [] {});
        std::unique_ptr<ItemView> view(factory->create(request, nullptr));
        auto* split = qobject_cast<MultiZoneLayout*>(view.get());
        QVERIFY(split);
        QCOMPARE(split->identity(), splitItemKey(item));
        QCOMPARE(split->cells().size(), 2);
        ZoneMediaSlot* video = split->slotAt(0);
        QCOMPARE(video->kind(), ZoneMediaSlot::Video);
        QCOMPARE(split->slotAt(1)->kind(), ZoneMediaSlot::Text);
        // A text zone is the player's own announcement card, here without an end.
        auto* card = qobject_cast<AnnouncementCard*>(split->slotAt(1)->contentView());
        QVERIFY(card);
        QCOMPARE(card->identity(), QStringLiteral("zone_text_2"));
        QCOMPARE(card->body(), QStringLiteral("hello"));
        // The zone's video opens once the cross-fade is over, on the application's players.
        QCOMPARE(video->player(), nullptr);
        views.platform.clock.advanceBy(MultiZoneLayout::kFirstOpenDelayMs);
        QTRY_VERIFY_WITH_TIMEOUT(video->showsVideo(), 20000);
        QVERIFY(video->player()->isPlaying());
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(VideoPlayer::liveCount(), 0);
    }
};

QTEST_MAIN(TestMediaViewsWiring)
#include "tst_media_views_wiring.moc"
