// Split screens drawn for real at 1920x1080, with OpenGL on the X display (videos draw through Qt's
// VideoOutput) and, built as tst_zone_views_software, with the software scene graph the player chooses
// without a GPU (videos draw through VideoImageOutput, and each zone must get pictures at its own size):
// every layout with pictures from a server on loopback, videos from the media cache and text cards; a
// zone that fails; a tap that moves the sound; a redraw that keeps the videos playing. Screenshots go
// below VELQUOR_SCREENSHOT_DIR when it is set.
#include "SampleContent.h"
#include "VideoTestRig.h"
#include "items/ItemViewRequest.h"
#include "items/zones/MultiZoneLayout.h"
#include "media/image/ImageServices.h"
#include "media/image/SignageNetworkImage.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "media/video/VideoImageOutput.h"
#include "media/video/VideoOutputPool.h"
#include "shell/FontSetup.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {
const QSize kScreen(1920, 1080);

QString clip(const QString& name)
{
    return QDir(qEnvironmentVariable("VELQUOR_TEST_VIDEOS")).filePath(name);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Json videoZone(int id, const char* title, const char* name)
{
    return {{"id", id}, {"title", title}, {"type", "video"}, {"url", std::string("/media/") + name}};
}
Json pictureZone(int id, const char* title, const char* name)
{
    return {{"id", id}, {"title", title}, {"type", "image"}, {"url", std::string("/media/") + name}};
}
// A card of 2 s, so that a second on the test's clock shows it moved in, with its bar half full.
Json textZone(int id, const char* title, const char* body, const char* colour, const char* icon)
{
    return {
        {"id", id},
        {"title", title},
        {"type", "text"},
        {"custom_content", {{"body", body}, {"background_color", colour}, {"icon", icon}, {"duration", 2}}}};
}
Json split(const char* layout, Json zones)
{
    return {{"id", 40}, {"custom_content", {{"layout", layout}, {"zones", std::move(zones)}}}};
}

// How many of a zone's pixels (sampled on a grid) differ from plain black and from its neighbours:
// a video or picture is busy, a black or flat box is not.
int busyPoints(const QImage& shot, const QRectF& rect)
{
    int busy = 0;
    const QRect r = rect.toRect().adjusted(20, 40, -20, -20);
    for (int y = r.top(); y < r.bottom(); y += 24) {
        for (int x = r.left(); x < r.right(); x += 24) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = shot.pixel(std::min(x + 12, r.right()), y);
            if (qGray(a) > 24 && a != b)
                ++busy;
        }
    }
    return busy;
}
} // namespace

class TestZoneViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(clip(u"clip-720p.mp4"_s)))
            QSKIP("VELQUOR_TEST_VIDEOS does not name the generated clips (scripts/make-test-videos.sh)");
        FontSetup::installBundledFonts();
    }

    void init()
    {
        m_factory = std::make_unique<MediaVideoPlayerFactory>(m_clock);
        m_rig = std::make_unique<VideoTestRig>(m_factory.get());
        m_images = std::make_unique<ImageServices>(*m_rig->cache, m_rig->platform.clock);
        // Pictures come over the network; videos lie in the cache, as after a first round.
        for (int i = 0; i < 4; ++i)
            m_rig->simulator.addFile(u"/media/picture-%1.png"_s.arg(i + 1),
                                     SampleContent::generatedImage(i, QSize(1280, 720), "PNG"), "image/png");
        const QStringList clips{u"clip-720p.mp4"_s, u"clip-1080p-a.mp4"_s, u"clip-480p.mp4"_s,
                                u"clip-1080p-c.mp4"_s, u"bad-not-video.mp4"_s};
        for (const QString& name : clips)
            m_rig->placeInCache(m_rig->mediaUrl(name), fileBytes(clip(name)));
    }

    void cleanup()
    {
        m_window.reset();
        m_view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(VideoPlayer::liveCount(), 0);
        m_images.reset();
        m_rig.reset();
        m_factory.reset();
    }

    void layoutsWithRealContent_data()
    {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QList<int>>("busyCells");

        QTest::newRow("two-columns") << dump(split("two_columns",
                                                   {pictureZone(1, "واجهة المتجر", "picture-1.png"),
                                                    videoZone(2, "عرض اليوم", "clip-720p.mp4")}))
                                     << 2 << QList<int>{0, 1};
        QTest::newRow("two-rows") << dump(split("  Two_Rows ", {videoZone(1, "", "clip-1080p-a.mp4"),
                                                                textZone(2, "مواعيد العمل",
                                                                         "من التاسعة صباحاً حتى العاشرة مساءً",
                                                                         "#0F3D3E", "event")}))
                                  << 2 << QList<int>{0};
        QTest::newRow("main-side") << dump(split("split_3_main_side",
                                                 {videoZone(1, "الإعلان الرئيسي", "clip-720p.mp4"),
                                                  pictureZone(2, "العروض", "picture-2.png"),
                                                  textZone(3, "تنبيه", "يرجى الالتزام بالهدوء", "#3B0764",
                                                           "warning")}))
                                   << 3 << QList<int>{0, 1};
        QTest::newRow("grid") << dump(split("split_4_grid",
                                            {videoZone(1, "المقطع ١", "clip-720p.mp4"),
                                             pictureZone(2, "", "picture-3.png"),
                                             textZone(3, "ترحيب", "أهلاً وسهلاً بكم", "#1E3A8A", "celebration"),
                                             videoZone(4, "المقطع ٢", "clip-480p.mp4")}))
                              << 4 << QList<int>{0, 1, 3};
        QTest::newRow("grid-two-zones")
            << dump(split("split_4_grid", {pictureZone(1, "صورة", "picture-4.png"),
                                           videoZone(2, "فيديو", "clip-1080p-c.mp4")}))
            << 4 << QList<int>{0, 1};
    }
    void layoutsWithRealContent()
    {
        QFETCH(QByteArray, item);
        QFETCH(int, cells);
        QFETCH(QList<int>, busyCells);
        show(Json::parse(item.toStdString()));
        QCOMPARE(m_view->cells().size(), cells);
        waitUntilDrawn();

        const QImage shot = grab(u"zones-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        for (int i = 0; i < cells; ++i) {
            const QRectF rect = m_view->cells().at(i)->rect();
            if (busyCells.contains(i))
                QVERIFY2(busyPoints(shot, rect) > 20, qPrintable(u"zone %1 looks empty"_s.arg(i)));
        }
        picturesAreDrawnAtEachZonesSize();
        // The dividers are black lines between the places.
        for (const QVariant& divider : m_view->dividers()) {
            const QRectF line = divider.toRectF();
            QCOMPARE(QColor(shot.pixel(line.center().toPoint())), QColor(Qt::black));
        }
    }

    void aFailedZoneShowsItsErrorView()
    {
        show(split("split_4_grid",
                   {videoZone(1, "شاشة المدخل", "bad-not-video.mp4"), videoZone(2, "", "missing.mp4"),
                    pictureZone(3, "", "gone.png"), videoZone(4, "يعمل", "clip-720p.mp4")}));
        // The missing video is streamed and fails there; the missing picture fails after its retries.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->slotAt(0)->isFailed(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->slotAt(1)->isFailed(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->slotAt(3)->showsVideo(), 20000);
        const QList<SignageNetworkImage*> pictures = itemsOf<SignageNetworkImage>();
        QCOMPARE(pictures.size(), 1);
        SignageNetworkImage* picture = pictures.first();
        QTRY_COMPARE_WITH_TIMEOUT(picture->status(), SignageNetworkImage::Status::Error, 20000);
        QTest::qWait(400);

        const QImage shot = grab(u"zones-failed.png"_s);
        const QColor errorBox(15, 23, 42);
        for (int i : {0, 1, 2}) {
            const QRectF rect = m_view->cells().at(i)->rect();
            QCOMPARE(QColor(shot.pixel(rect.topLeft().toPoint() + QPoint(30, 60))), errorBox);
            // The amber broken picture sits above the middle.
            bool amber = false;
            const QPoint middle = rect.center().toPoint();
            for (int y = middle.y() - 60; y < middle.y() && !amber; ++y) {
                for (int x = middle.x() - 18; x < middle.x() + 18 && !amber; ++x) {
                    const QColor c(shot.pixel(x, y));
                    amber = c.red() > 200 && c.green() > 140 && c.green() < 220 && c.blue() < 80;
                }
            }
            QVERIFY2(amber, qPrintable(u"no amber icon in zone %1"_s.arg(i)));
        }
        QVERIFY(busyPoints(shot, m_view->cells().at(3)->rect()) > 20);
        QCOMPARE(m_view->slotAt(0)->videoErrorMessage(), u"شاشة المدخل"_s);
        QCOMPARE(m_view->slotAt(1)->videoErrorMessage(), u"تعذر تشغيل المقطع"_s);
        QVERIFY(hasText(u"تعذر تحميل الصورة"_s));
        QVERIFY(hasText(m_rig->mediaUrl(u"bad-not-video.mp4"_s)));
    }

    void aVideoZoneShowsItsThumbnailUntilItOpens()
    {
        // The videos' turn to open does not come during the test: the zones stay as they load.
        Json first = videoZone(1, "مع صورة مصغرة", "clip-720p.mp4");
        first["thumbnail_url"] = "/media/thumb/1";
        Json second = videoZone(2, "بلا صورة مصغرة", "clip-480p.mp4");
        second["thumbnail_url"] = "/stream/2/poster.jpg";
        m_rig->simulator.addFile(u"/media/thumb/1"_s,
                                 SampleContent::generatedImage(2, QSize(640, 360), "JPEG"), "image/jpeg");
        show(split("two_columns", {first, second}), 600000);
        const QList<SignageNetworkImage*> thumbnails = itemsOf<SignageNetworkImage>();
        QCOMPARE(thumbnails.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(thumbnails.first()->status(), SignageNetworkImage::Status::Ready, 20000);
        QCOMPARE(thumbnails.first()->fit(), VideoFitMode::Cover);
        QTest::qWait(1200);
        const QImage shot = grab(u"zones-thumbnail.png"_s);
        QVERIFY(busyPoints(shot, m_view->cells().at(0)->rect()) > 20);
        QCOMPARE(busyPoints(shot, m_view->cells().at(1)->rect()), 0);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    void aTapMovesTheSoundAndGoesNoFurther()
    {
        show(split("split_3_main_side",
                   {videoZone(1, "أ", "clip-720p.mp4"), videoZone(2, "ب", "clip-480p.mp4"),
                    pictureZone(3, "ج", "picture-1.png")}));
        waitUntilDrawn();
        // Whatever lies in a zone (a web page, say) must not see the tap.
        QQuickItem* below = m_view->slotAt(1) ? findSlotView(1) : nullptr;
        QVERIFY(below);
        auto* probe = new QQuickItem(below);
        probe->setAcceptedMouseButtons(Qt::LeftButton);
        probe->setSize(below->size());
        probe->setZ(-1);
        int pressesBelow = 0;
        probe->installEventFilter(this);
        m_pressesBelow = &pressesBelow;

        const QPoint target = m_view->cells().at(1)->rect().center().toPoint();
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, target);
        QCOMPARE(m_view->audioZoneIndex(), 1);
        QVERIFY(m_view->slotAt(1)->withSound());
        QVERIFY(!m_view->slotAt(0)->withSound());
        QVERIFY(m_view->slotAt(0)->player()->isPlaying());
        QCOMPARE(m_view->slotAt(0)->player()->volume(), 0.0);
        QCOMPARE(m_view->slotAt(1)->player()->volume(), m_rig->audio.effectiveVolume());
        QCOMPARE(pressesBelow, 0);
        m_pressesBelow = nullptr;
        QTest::qWait(300);
        grab(u"zones-sound-moved.png"_s);
    }

    void aRedrawKeepsTheVideosPlaying()
    {
        const Json item = split(
            "split_4_grid", {videoZone(1, "1", "clip-720p.mp4"), videoZone(2, "2", "clip-480p.mp4"),
                             videoZone(3, "3", "clip-1080p-a.mp4"), videoZone(4, "4", "clip-1080p-c.mp4")});
        show(item);
        waitUntilDrawn();
        QList<VideoPlayer*> players;
        for (int i = 0; i < 4; ++i)
            players.append(m_view->slotAt(i)->player());
        const int outputs = VideoOutputPool::of(*m_window).createdCount();

        ItemViewRequest request;
        request.kind = ItemViewKind::Split;
        request.sourceMap = item;
        request.serverBaseUrl = m_rig->simulator.baseUrlText();
        m_view->update(request);
        m_rig->fit.setMode(VideoFitMode::Cover);
        QTest::qWait(300);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(m_view->slotAt(i)->player(), players.at(i));
            QVERIFY(players.at(i)->isPlaying());
        }
        QCOMPARE(VideoOutputPool::of(*m_window).createdCount(), outputs);
        picturesAreDrawnAtEachZonesSize();
        const QImage shot = grab(u"zones-four-videos-cover.png"_s);
        for (int i = 0; i < 4; ++i)
            QVERIFY(busyPoints(shot, m_view->cells().at(i)->rect()) > 20);
    }

    void aSetWithoutZonesShowsTheNotice()
    {
        show({{"id", 41}, {"custom_content", {{"zones", "not a list"}}}});
        QTest::qWait(300);
        QVERIFY(hasText(MultiZoneLayout::emptyNotice()));
        grab(u"zones-empty.png"_s);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_pressesBelow && event->type() == QEvent::MouseButtonPress)
            ++*m_pressesBelow;
        return QObject::eventFilter(watched, event);
    }

private:
    static QByteArray dump(const Json& item) { return QByteArray::fromStdString(item.dump()); }

    void show(const Json& item, int openDelayMs = 0)
    {
        ZoneMediaSlot::Services services = m_rig->zoneServices(openDelayMs);
        services.images = m_images.get();
        m_view = std::make_unique<MultiZoneLayout>(
            u"split_40"_s, parseZoneSetOrEmpty(item, m_rig->simulator.baseUrlText()), services);
        m_window = std::make_unique<QQuickView>();
        m_window->setColor(Qt::darkRed); // anything the view fails to cover shows up
        m_window->setResizeMode(QQuickView::SizeRootObjectToView);
        m_window->setInitialProperties({{u"view"_s, QVariant::fromValue<QObject*>(m_view.get())}});
        m_window->setSource(m_view->viewUrl());
        QVERIFY2(m_window->errors().isEmpty(), qPrintable(m_window->errors().value(0).toString()));
        m_window->resize(kScreen);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Under the software scene graph, each video zone's output gets pictures of the size the zone shows
    // of its video, in pixels, not of the clip's.
    void picturesAreDrawnAtEachZonesSize()
    {
        if (!softwareSceneGraph())
            return;
        for (int i = 0; i < m_view->cells().size(); ++i) {
            ZoneMediaSlot* slot = m_view->slotAt(i);
            if (!slot || slot->kind() != ZoneMediaSlot::Video || !slot->showsVideo())
                continue;
            QQuickItem* slotView = findSlotView(i);
            QVERIFY(slotView);
            const QList<VideoImageOutput*> outputs = itemsBelow<VideoImageOutput>(slotView);
            QCOMPARE(outputs.size(), 1);
            const QRectF shown = slot->videoRect() & QRectF(QPointF(0, 0), slotView->size());
            QTRY_COMPARE_WITH_TIMEOUT(outputs.first()->pictureSize(), shown.size().toSize(), 5000);
            QVERIFY(shown.width() < 1280 && shown.height() < 720);
        }
    }

    [[nodiscard]] bool softwareSceneGraph() const { return VideoOutputPool::drawsInSoftware(*m_window); }

    // Every video zone shows its video and every picture has come.
    void waitUntilDrawn()
    {
        for (int i = 0; i < m_view->cells().size(); ++i) {
            if (ZoneMediaSlot* slot = m_view->slotAt(i); slot && slot->kind() == ZoneMediaSlot::Video)
                QTRY_VERIFY_WITH_TIMEOUT(slot->showsVideo(), 20000);
        }
        for (SignageNetworkImage* picture : itemsOf<SignageNetworkImage>())
            QTRY_COMPARE_WITH_TIMEOUT(picture->status(), SignageNetworkImage::Status::Ready, 20000);
        // The pictures fade in and the cards animate in over their first moments. The test's clock moves
        // less than the videos' stall watch waits, since the real players move on real time.
        m_rig->platform.clock.advanceBy(1000);
        QTest::qWait(1200);
    }

    QImage grab(const QString& fileName)
    {
        const QImage shot = m_window->grabWindow();
        const QString dir = qEnvironmentVariable("VELQUOR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            shot.save(QDir(dir).filePath(softwareSceneGraph() ? u"software-"_s + fileName : fileName));
        }
        return shot;
    }

    // Every item drawn in the window, of type T (repeaters' items hang below their parent item only).
    template <typename T> [[nodiscard]] QList<T*> itemsOf() const
    {
        return itemsBelow<T>(m_window->contentItem());
    }

    template <typename T> [[nodiscard]] static QList<T*> itemsBelow(QQuickItem* top)
    {
        QList<T*> found;
        QList<QQuickItem*> pending{top};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (auto* match = qobject_cast<T*>(item))
                found.append(match);
            pending.append(item->childItems());
        }
        return found;
    }

    [[nodiscard]] bool hasText(const QString& text) const
    {
        const QList<QQuickItem*> items = itemsOf<QQuickItem>();
        return std::any_of(items.begin(), items.end(), [&text](const QQuickItem* item) {
            return item->isVisible() &&
                   QByteArrayView(item->metaObject()->className()).startsWith("QQuickText") &&
                   item->property("text").toString() == text;
        });
    }

    // The drawing of the slot at `position`.
    [[nodiscard]] QQuickItem* findSlotView(int position) const
    {
        for (QQuickItem* item : itemsOf<QQuickItem>()) {
            if (item->property("slot").value<QObject*>() == m_view->slotAt(position))
                return item;
        }
        return nullptr;
    }

    ManualClock m_clock;
    std::unique_ptr<MediaVideoPlayerFactory> m_factory;
    std::unique_ptr<VideoTestRig> m_rig;
    std::unique_ptr<ImageServices> m_images;
    std::unique_ptr<MultiZoneLayout> m_view;
    std::unique_ptr<QQuickView> m_window;
    int* m_pressesBelow = nullptr;
};

int main(int argc, char* argv[])
{
#ifndef VELQUOR_SOFTWARE_SCENE_GRAPH
    // The suite runs views on the software scene graph; this build of the test draws with OpenGL.
    qunsetenv("QT_QUICK_BACKEND");
#else
    qputenv("QT_QUICK_BACKEND", "software");
#endif
    QGuiApplication app(argc, argv);
    TestZoneViews test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zone_views.moc"
