// The image loader's lifetime against a server on loopback: going away with loads in flight, at every
// stage of a load, touches nothing that is already gone and reports nothing. Its memory of decoded
// pictures is sized to the playlist.
#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "PlaybackFixtures.h"
#include "media/image/ImageLoad.h"
#include "media/image/NetworkImageLoader.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(SimulatedResponse)

class TestNetworkImageLoader : public QObject {
    Q_OBJECT

private slots:
    void memoryBudgetFollowsThePlaylist_data()
    {
        QTest::addColumn<QList<PlaylistItem>>("items");
        QTest::addColumn<int>("pictures");
        const PlaylistItem picture = itemOf({{"id", 1}, {"type", "image"}, {"url", "/media/a.png"}});
        const PlaylistItem video = itemOf({{"id", 2}, {"type", "video"}, {"url", "/media/a.mp4"}});
        const PlaylistItem split = itemOf({{"id", 3},
                                           {"type", "split_screen"},
                                           {"custom_content", {{"zones", Json::array({{{"id", 1}}})}}}});
        QTest::newRow("nothing keeps two") << QList<PlaylistItem>{} << 2;
        QTest::newRow("a video alone keeps two") << QList<PlaylistItem>{video} << 2;
        QTest::newRow("two pictures and a video keep three")
            << QList<PlaylistItem>{picture, video, picture} << 3;
        QTest::newRow("a split screen counts four") << QList<PlaylistItem>{split, picture} << 6;
        QTest::newRow("a long playlist stops at the limit")
            << QList<PlaylistItem>(40, picture)
            << NetworkImageLoader::kMemoryCacheKiB / NetworkImageLoader::kScreenPictureKiB;
    }
    void memoryBudgetFollowsThePlaylist()
    {
        QFETCH(QList<PlaylistItem>, items);
        QFETCH(int, pictures);
        QCOMPARE(NetworkImageLoader::memoryBudgetKiB(items) / NetworkImageLoader::kScreenPictureKiB,
                 pictures);
        ManualClock clock;
        NetworkImageLoader loader(clock, {});
        loader.fitMemoryTo(items);
        QCOMPARE(loader.memoryCacheLimitKiB(), NetworkImageLoader::memoryBudgetKiB(items));
    }

    void destroyedWithLoadsInFlight_data()
    {
        QTest::addColumn<SimulatedResponse>("response");
        QTest::addColumn<int>("loads");

        QTest::newRow("one load waiting for its answer") << SimulatedResponse::silence() << 1;
        // The network manager is made for the first load, so later loads hold replies of a sibling
        // that the loader would otherwise free before them.
        QTest::newRow("several loads waiting for their answers") << SimulatedResponse::silence() << 3;
        SimulatedResponse trickle = SimulatedResponse::raw(200, "image/png", QByteArray(200000, 'p'));
        trickle.trickleChunkBytes = 1000;
        trickle.trickleIntervalMs = 20;
        QTest::newRow("several loads with bodies coming in") << trickle << 3;
    }
    void destroyedWithLoadsInFlight()
    {
        QFETCH(SimulatedResponse, response);
        QFETCH(int, loads);
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.setRoute("GET", QStringLiteral("/media/slow.png"), response);
        QTemporaryDir cacheRoot;
        ManualClock clock;
        auto loader = std::make_unique<NetworkImageLoader>(clock, [&cacheRoot] { return cacheRoot.path(); });

        int finished = 0;
        QList<QPointer<ImageLoad>> jobs;
        for (int i = 0; i < loads; ++i) {
            const QString url = simulator.url(QStringLiteral("/media/slow.png?n=%1").arg(i)).toString();
            ImageLoad* job = loader->load(url, {}, false);
            connect(job, &ImageLoad::finished, this, [&finished] { ++finished; });
            jobs.append(job);
        }
        QTRY_COMPARE(simulator.requestCount(QStringLiteral("/media/slow.png")), loads);
        if (response.trickleChunkBytes > 0)
            QTest::qWait(60); // a few pieces of each body have arrived

        loader.reset();
        for (const QPointer<ImageLoad>& job : std::as_const(jobs))
            QVERIFY(job.isNull());
        QTest::qWait(50);
        QCOMPARE(finished, 0);
    }
};

QTEST_GUILESS_MAIN(TestNetworkImageLoader)
#include "tst_network_image_loader.moc"
