// The player's own item view factory: pictures, playlist videos and the live stream as video are all
// SingleMedia views with the process-wide preloader behind them. Media are local file:// clips, so
// nothing leaves the machine.
#include "FakePlatform.h"
#include "LogCapture.h"
#include "TestProfile.h"
#include "items/ItemViewFactory.h"
#include "items/ItemViewRequest.h"
#include "items/SingleMedia.h"
#include "media/video/VideoPlayer.h"
#include "media/video/VideoPreload.h"
#include "model/LiveIndicator.h"
#include "model/PlaylistItem.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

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
        TestProfile profile;
        FakePlatform platform;
        AppContext context(platform.services());
        PageStack pages;
        AppSnackBar snackBar(pages, platform.clock);
        ScreenFactory screens(context, pages, snackBar);
        std::unique_ptr<ItemViewFactory> factory = screens.createItemViewFactory();

        const PlaylistItem item(7, type, QStringLiteral("item"), clipUrl(name), 10, nullptr);
        int ends = 0;
        const ItemViewRequest request = itemViewRequestFor(item, QString(), [&] { ++ends; });
        QCOMPARE(request.kind, kind);
        std::unique_ptr<ItemView> view(factory->create(request, nullptr));
        auto* media = qobject_cast<SingleMedia*>(view.get());
        QVERIFY(media);
        QCOMPARE(media->identity(), QStringLiteral("media_7"));
        QCOMPARE(media->isVideo(), isVideo);
        QCOMPARE(media->images(), &context.imageServices());
        if (isVideo)
            QTRY_VERIFY_WITH_TIMEOUT(media->isReady(), 20000);
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(VideoPlayer::liveCount(), 0);
    }

    void liveStreamPlaysAsVideoWithoutEnd()
    {
        TestProfile profile;
        FakePlatform platform;
        AppContext context(platform.services());
        PageStack pages;
        AppSnackBar snackBar(pages, platform.clock);
        ScreenFactory screens(context, pages, snackBar);
        std::unique_ptr<ItemViewFactory> factory = screens.createItemViewFactory();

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
};

QTEST_MAIN(TestMediaViewsWiring)
#include "tst_media_views_wiring.moc"
