#include "ManualClock.h"
#include "PlaybackFixtures.h"
#include "items/ContentLayer.h"
#include "items/ItemView.h"
#include "items/ItemViewFactory.h"
#include "items/ItemViewModel.h"
#include "items/ItemViewRequest.h"
#include "items/announcement/AnnouncementCard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

namespace {

// A view that remembers what it was built from and every update it received.
class RecordingView : public ItemView {
public:
    explicit RecordingView(const ItemViewRequest& request, QObject* parent)
        : ItemView(request.kind, request.identity, parent)
        , url(request.url)
    {
    }
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
    void update(const ItemViewRequest& request) override
    {
        ++updates;
        url = request.url;
        hasTurnTime = static_cast<bool>(request.turnElapsedMs);
    }
    QString url;
    int updates = 0;
    bool hasTurnTime = false;
};

struct LayerHarness {
    ManualClock clock;
    ItemViewFactory factory;
    ContentLayer layer{factory, clock};
    int ended = 0;
    int built = 0;

    LayerHarness()
    {
        for (auto kind : {ItemViewKind::Image, ItemViewKind::Video, ItemViewKind::Web, ItemViewKind::Split,
                          ItemViewKind::LiveVideo, ItemViewKind::LiveWeb}) {
            factory.setBuilder(kind, [this](const ItemViewRequest& request, QObject* parent) {
                ++built;
                return new RecordingView(request, parent);
            });
        }
        factory.setBuilder(
            ItemViewKind::Announcement, [this](const ItemViewRequest& request, QObject* parent) {
                return new AnnouncementCard(request.identity, AnnouncementContent::fromMap(request.sourceMap),
                                            clock, request.onEnded, parent);
            });
    }

    void show(const Json& configuration, int position)
    {
        const ScreenConfig config = configOf(configuration);
        std::optional<PlaylistItem> item;
        if (config.playlist() && !config.playlist()->items().isEmpty())
            item = config.playlist()->items().at(position % config.playlist()->items().size());
        layer.show(config, item, kTestServer, [this] { ++ended; });
    }
    // The view of the item at `position`, made ahead of its turn.
    void prepare(const Json& configuration, int position)
    {
        const ScreenConfig config = configOf(configuration);
        layer.prepare(
            itemViewRequestFor(config.playlist()->items().at(position), kTestServer, [this] { ++ended; }));
    }
    QStringList identities() const
    {
        QStringList keys;
        for (const ItemView* view : layer.views()->views())
            keys << view->identity();
        return keys;
    }
    static void collect() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

const Json kMixed = jsonOf(R"({"playlist":{"id":1,"items":[
    {"id":1,"type":"image","url":"/media/a.png","duration":10},
    {"id":2,"type":"video","url":"/media/b.mp4","duration":10},
    {"id":3,"type":"announcement","title":"Hi","duration":10},
    {"id":4,"type":"webpage","url":"https://example.org","duration":10}]}})");

const Json kTwoPictures = jsonOf(R"({"playlist":{"id":1,"items":[
    {"id":1,"type":"image","url":"/media/a.png","duration":10},
    {"id":2,"type":"image","url":"/media/b.png","duration":10}]}})");

} // namespace

class TestContentLayer : public QObject {
    Q_OBJECT

private slots:
    void firstItemIsPlacedDirectly()
    {
        LayerHarness h;
        h.show(kTwoPictures, 0);
        QCOMPARE(h.layer.mode(), ContentLayer::Playlist);
        QCOMPARE(h.identities(), QStringList{QStringLiteral("media_1")});
        QVERIFY(!h.layer.currentView()->fadesIn());
        QCOMPARE(static_cast<RecordingView*>(h.layer.currentView())->url,
                 kTestServer + QStringLiteral("/media/a.png"));
    }

    void newIdentityCrossFadesAndDiscardsTheOldView()
    {
        LayerHarness h;
        h.show(kTwoPictures, 0);
        QPointer<ItemView> first = h.layer.currentView();
        h.show(kTwoPictures, 1);

        QCOMPARE(h.identities(), (QStringList{QStringLiteral("media_1"), QStringLiteral("media_2")}));
        QVERIFY(first->isRetiring());
        QVERIFY(h.layer.currentView()->fadesIn());
        QVERIFY(!h.layer.currentView()->isRetiring());

        h.clock.advanceBy(ItemView::kCrossFadeMs - 1);
        QCOMPARE(h.layer.views()->count(), 2);
        h.clock.advanceBy(1);
        QCOMPARE(h.identities(), QStringList{QStringLiteral("media_2")});
        LayerHarness::collect();
        QVERIFY(first.isNull());
    }

    void unchangedIdentityKeepsTheRunningView()
    {
        LayerHarness h;
        h.show(kTwoPictures, 0);
        auto* view = static_cast<RecordingView*>(h.layer.currentView());
        h.show(
            jsonOf("{\"clock\":{\"color\":\"#ff0000\"},\"playlist\":{\"id\":1,\"items\":["
                   "            {\"id\":1,\"type\":\"image\",\"url\":\"/media/a2.png\",\"duration\":10}]}}"),
            0);
        QCOMPARE(h.layer.currentView(), view);
        QCOMPARE(h.layer.views()->count(), 1);
        QCOMPARE(view->updates, 1);
        QCOMPARE(view->url, kTestServer + QStringLiteral("/media/a2.png"));
    }

    void rapidAdvancesEachFadeOut()
    {
        LayerHarness h;
        const Json three =
            jsonOf(R"({"playlist":{"id":1,"items":[{"id":1,"type":"image"},{"id":2,"type":"image"},
            {"id":3,"type":"image"}]}})");
        h.show(three, 0);
        h.show(three, 1);
        h.clock.advanceBy(100);
        h.show(three, 2);
        QCOMPARE(h.layer.views()->count(), 3);
        h.clock.advanceBy(150);
        QCOMPARE(h.identities(), (QStringList{QStringLiteral("media_2"), QStringLiteral("media_3")}));
        h.clock.advanceBy(100);
        QCOMPARE(h.identities(), QStringList{QStringLiteral("media_3")});
    }

    // A view lets go of what it borrowed for drawing (a video output) while its drawing still exists:
    // it hears that it is discarded before the model drops it, however it goes.
    void viewsHearTheyAreDiscardedBeforeLeavingTheModel()
    {
        LayerHarness h;
        QStringList discardedWhileListed;
        QObject::connect(h.layer.views(), &QAbstractItemModel::rowsAboutToBeRemoved, &h.layer,
                         [&](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row) {
                                 const ItemView* view = h.layer.views()->views().at(row);
                                 if (view->isDiscarded())
                                     discardedWhileListed << view->identity();
                             }
                         });
        h.show(kTwoPictures, 0);
        QPointer<ItemView> first = h.layer.currentView();
        h.show(kTwoPictures, 1);
        QVERIFY(!first->isDiscarded());
        h.clock.advanceBy(ItemView::kCrossFadeMs);
        QCOMPARE(discardedWhileListed, QStringList{QStringLiteral("media_1")});

        h.layer.clear();
        QCOMPARE(discardedWhileListed, (QStringList{QStringLiteral("media_1"), QStringLiteral("media_2")}));
    }

    void emptyPlaylistShowsTheNotice()
    {
        LayerHarness h;
        h.show(kTwoPictures, 0);
        h.show(jsonOf(R"({"playlist":{"id":1,"items":[]}})"), 0);
        QCOMPARE(h.layer.mode(), ContentLayer::EmptyNotice);
        QCOMPARE(h.layer.views()->count(), 0);
        QCOMPARE(ContentLayer::emptyNotice(), QStringLiteral("لا توجد وسائط مجدولة للعرض حالياً"));
        h.show(jsonOf(R"({})"), 0);
        QCOMPARE(h.layer.mode(), ContentLayer::EmptyNotice);
    }

    void liveStreamView_data()
    {
        QTest::addColumn<QByteArray>("liveIndicator");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("identity");

        QTest::newRow("an hls stream on air plays as video")
            << QByteArray("{\"is_live\":true,\"stream_url\":\"https://cdn.test/live.m3u8\"}")
            << int(ContentLayer::Live) << QStringLiteral("live_video_https://cdn.test/live.m3u8");
        QTest::newRow("stream type web shows a page")
            << QByteArray(
                   "{\"is_live\":\"yes\",\"stream_type\":\"WEB\",\"stream_url\":\"https://live.test/p\"}")
            << int(ContentLayer::Live) << QStringLiteral("live_web_https://live.test/p");
        QTest::newRow("a YouTube address shows a page whatever its type")
            << QByteArray("{\"is_live\":1,\"stream_type\":\"hls\",\"stream_url\":\"https://www.youtube.com/"
                          "watch?v=x\"}")
            << int(ContentLayer::Live) << QStringLiteral("live_web_https://www.youtube.com/watch?v=x");
        QTest::newRow("off air shows the playlist")
            << QByteArray("{\"is_live\":false,\"stream_url\":\"https://cdn.test/live.m3u8\"}")
            << int(ContentLayer::Playlist) << QStringLiteral("media_1");
        QTest::newRow("on air without a stream address shows the playlist")
            << QByteArray(R"({"is_live":true,"stream_url":" null "})") << int(ContentLayer::Playlist)
            << QStringLiteral("media_1");
        QTest::newRow("the badge being off does not stop the stream")
            << QByteArray("{\"enabled\":false,\"is_live\":true,\"stream_url\":\"https://cdn.test/a.m3u8\"}")
            << int(ContentLayer::Live) << QStringLiteral("live_video_https://cdn.test/a.m3u8");
    }
    void liveStreamView()
    {
        QFETCH(QByteArray, liveIndicator);
        QFETCH(int, mode);
        QFETCH(QString, identity);
        LayerHarness h;
        Json configuration = kTwoPictures;
        configuration["live_indicator"] = Json::parse(liveIndicator.toStdString());
        h.show(configuration, 0);
        QCOMPARE(int(h.layer.mode()), mode);
        QCOMPARE(h.identities(), QStringList{identity});
    }

    void switchingToAndFromTheLiveStreamIsImmediate()
    {
        LayerHarness h;
        h.show(kTwoPictures, 0);
        Json live = kTwoPictures;
        live["live_indicator"] = jsonOf("{\"is_live\":true,\"stream_url\":\"https://cdn.test/live.m3u8\"}");
        h.show(live, 1);
        QCOMPARE(h.identities(), QStringList{QStringLiteral("live_video_https://cdn.test/live.m3u8")});
        QVERIFY(!h.layer.currentView()->fadesIn());
        ItemView* liveView = h.layer.currentView();
        h.show(live, 0); // the playlist moves on underneath: the stream stays
        QCOMPARE(h.layer.currentView(), liveView);

        h.show(kTwoPictures, 1);
        QCOMPARE(h.identities(), QStringList{QStringLiteral("media_2")});
        QVERIFY(!h.layer.currentView()->fadesIn());
    }

    void emergencyShowsThePlaylistNeverTheStream()
    {
        LayerHarness h;
        Json configuration = kTwoPictures;
        configuration["live_indicator"] =
            jsonOf("{\"is_live\":true,\"stream_url\":\"https://cdn.test/live.m3u8\"}");
        configuration["emergency"] = jsonOf(R"({"is_active":true})");
        h.show(configuration, 0);
        QCOMPARE(h.layer.mode(), ContentLayer::Playlist);
        QCOMPARE(h.identities(), QStringList{QStringLiteral("media_1")});
    }

    void itemRequests_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("endsItself");

        QTest::newRow("announcement in any case is text")
            << QByteArray(R"({"id":4,"type":"Announcement","title":"t","duration":7})")
            << int(ItemViewKind::Announcement) << QStringLiteral("text_4") << QString() << true;
        QTest::newRow("split by its zones")
            << QByteArray(R"({"id":5,"type":"video","custom_content":{"zones":[]}})")
            << int(ItemViewKind::Split) << QStringLiteral("split_5_{\"zones\":[]}") << QString() << false;
        QTest::newRow("web page with an unresolved custom address")
            << QByteArray(R"({"id":6,"type":"web","url":"/page","custom_content":{"url":"/kiosk"}})")
            << int(ItemViewKind::Web) << QStringLiteral("web_6") << QStringLiteral("/kiosk") << false;
        QTest::newRow("picture resolved against the server")
            << QByteArray(R"({"id":7,"image_url":"/media/x.jpg"})") << int(ItemViewKind::Image)
            << QStringLiteral("media_7") << kTestServer + QStringLiteral("/media/x.jpg") << true;
        QTest::newRow("video without url gets an empty one")
            << QByteArray(R"({"id":8,"type":"video"})") << int(ItemViewKind::Video)
            << QStringLiteral("media_8") << QString() << true;
    }
    void itemRequests()
    {
        QFETCH(QByteArray, item);
        QFETCH(int, kind);
        QFETCH(QString, identity);
        QFETCH(QString, url);
        QFETCH(bool, endsItself);
        const ItemViewRequest request =
            itemViewRequestFor(itemOf(Json::parse(item.toStdString())), kTestServer, [] {});
        QCOMPARE(int(request.kind), kind);
        QCOMPARE(request.identity, identity);
        QCOMPARE(request.url, url);
        QCOMPARE(bool(request.onEnded), endsItself);
    }

    void announcementItemGetsItsOwnDuration()
    {
        const ItemViewRequest request = itemViewRequestFor(
            itemOf(jsonOf(
                R"({"id":4,"type":"text","title":"T","duration":0,"custom_content":{"duration":30}})")),
            kTestServer, {});
        QCOMPARE(QString::fromStdString(request.sourceMap.dump()),
                 QStringLiteral(R"({"id":4,"title":"T","duration":0,"custom_content":{"duration":30}})"));
        QCOMPARE(AnnouncementContent::fromMap(request.sourceMap).durationSeconds(), 15);
    }

    void editedAnnouncementKeepsItsCardAndClock()
    {
        LayerHarness h;
        h.show(jsonOf("{\"playlist\":{\"id\":1,\"items\":[{\"id\":4,\"type\":\"text\",\"duration\":10,"
                      "            \"custom_content\":{\"title\":\"Old\",\"bgColor\":\"#112233\"}}]}}"),
               0);
        auto* card = qobject_cast<AnnouncementCard*>(h.layer.currentView());
        QVERIFY(card);
        h.clock.advanceBy(4000);
        h.show(jsonOf("{\"playlist\":{\"id\":1,\"items\":[{\"id\":4,\"type\":\"text\",\"duration\":10,"
                      "            \"custom_content\":{\"title\":\"New\",\"bgColor\":\"#445566\"}}]}}"),
               0);
        QCOMPARE(h.layer.currentView(), card);
        QCOMPARE(card->title(), QStringLiteral("New"));
        QCOMPARE(card->gradientMiddleColor(), QColor(0x44, 0x55, 0x66));
        QVERIFY(qAbs(card->progress() - 0.4) < 0.01);
        h.clock.advanceBy(6000);
        QCOMPARE(h.ended, 1);
    }

    void viewsAreReleasedWithTheLayer()
    {
        const int before = ItemView::liveCount();
        {
            LayerHarness h;
            h.show(kTwoPictures, 0);
            h.show(kTwoPictures, 1);
            QCOMPARE(ItemView::liveCount(), before + 2);
            h.layer.clear();
            QCOMPARE(h.layer.mode(), ContentLayer::Nothing);
            LayerHarness::collect();
            QCOMPARE(ItemView::liveCount(), before);
        }
        QCOMPARE(ItemView::liveCount(), before);
    }

    // --- Made ahead of its turn (a synchronised group)

    void aViewMadeAheadIsHeldThenLetGoAtItsTurn()
    {
        LayerHarness h;
        h.show(kMixed, 0);
        ItemView* first = h.layer.currentView();
        h.prepare(kMixed, 1);
        ItemView* next = h.layer.heldView();
        QVERIFY(next);
        QVERIFY(next->isHeld());
        QVERIFY(next->fadesIn());
        QCOMPARE(h.layer.currentView(), first);
        QCOMPARE(h.identities(), (QStringList{QStringLiteral("media_1"), QStringLiteral("media_2")}));
        QCOMPARE(h.built, 2);

        h.layer.show(configOf(kMixed), configOf(kMixed).playlist()->items().at(1), kTestServer, {},
                     [] { return qint64(0); });
        QCOMPARE(h.layer.currentView(), next);
        QVERIFY(!next->isHeld());
        QVERIFY(!h.layer.heldView());
        QVERIFY(first->isRetiring());
        QCOMPARE(h.built, 2);
        QVERIFY(static_cast<RecordingView*>(next)->hasTurnTime);
        h.clock.advanceBy(ItemView::kCrossFadeMs);
        LayerHarness::collect();
        QCOMPARE(h.identities(), QStringList{QStringLiteral("media_2")});
    }

    void aViewMadeForATurnThatDidNotComeIsDiscarded()
    {
        LayerHarness h;
        h.show(kMixed, 0);
        h.prepare(kMixed, 1);
        QPointer<ItemView> held = h.layer.heldView();
        h.show(kMixed, 3); // the playlist changed meanwhile
        LayerHarness::collect();
        QVERIFY(held.isNull());
        QCOMPARE(h.layer.currentView()->identity(), QStringLiteral("web_4"));
    }

    void aNewerPreparationReplacesTheHeldOne()
    {
        LayerHarness h;
        h.show(kMixed, 3);
        h.prepare(kMixed, 0);
        QPointer<ItemView> first = h.layer.heldView();
        h.prepare(kMixed, 1);
        LayerHarness::collect();
        QVERIFY(first.isNull());
        QCOMPARE(h.layer.heldView()->identity(), QStringLiteral("media_2"));
        h.prepare(kMixed, 1); // asked again: the same one stays
        QCOMPARE(h.built, 3);
    }

    void onlyPicturesAndVideosOfAPlaylistOnScreenAreMadeAhead_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("made");
        QTest::newRow("a picture") << 0 << false << true;
        QTest::newRow("a video") << 1 << false << true;
        QTest::newRow("an announcement: its entrance plays at its turn") << 2 << false << false;
        QTest::newRow("a web page") << 3 << false << false;
        QTest::newRow("a video under the live stream") << 1 << true << false;
    }
    void onlyPicturesAndVideosOfAPlaylistOnScreenAreMadeAhead()
    {
        QFETCH(int, position);
        QFETCH(bool, live);
        QFETCH(bool, made);
        LayerHarness h;
        Json configuration = kMixed;
        if (live)
            configuration["live_indicator"] = {
                {"enabled", true}, {"is_live", true}, {"stream_url", "/s.m3u8"}};
        h.show(configuration, position == 0 ? 3 : 0);
        h.prepare(configuration, position);
        QCOMPARE(h.layer.heldView() != nullptr, made);
    }

    void theLiveStreamDiscardsAHeldView()
    {
        LayerHarness h;
        h.show(kMixed, 0);
        h.prepare(kMixed, 1);
        Json live = kMixed;
        live["live_indicator"] = {{"enabled", true}, {"is_live", true}, {"stream_url", "/s.m3u8"}};
        h.show(live, 0);
        QVERIFY(!h.layer.heldView());
        QCOMPARE(h.layer.views()->views().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestContentLayer)
#include "tst_content_layer.moc"
