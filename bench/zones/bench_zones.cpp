// Split-screen benchmark: the player's own MultiZoneLayout with four 720p video zones from the media
// cache, drawn at 1920x1080 on the scene graph the player would choose. Prints
//   - per opening of the split screen: the time until every zone shows its video, the longest time the
//     UI thread was held (gap between ticks of a 5 ms timer) and the longest gap between two frames on
//     screen, for a cold window (video outputs made) and warm ones (outputs taken from the pool), with
//     the zones' opening spread out as the player does and, for comparison, all at once;
//   - then, with the four zones playing for --seconds from 10 s after they opened: the CPU share (of one
//     core), the proportional set size (PSS) of the process, the frames each zone receives per second
//     and the size of the pictures its output makes, the frames the window puts on screen per second,
//     and how late the UI thread's timer ticks come;
//   - with --floor, beside it in the same seconds: GStreamer's own four pipelines doing the same (decode,
//     convert, scale to the size each zone draws, show with ximagesink on --floor-display), started as
//     the zones open, and the zones' CPU as a multiple of theirs.
//
// Run it through bench/zones/run.sh, which makes the clips and gives it a display and a sound sink.
#include "FakePreferenceStore.h"
#include "adapters/DecoderThreadLimit.h"
#include "adapters/GstVideoDecoderRegistry.h"
#include "adapters/SceneGraphChoice.h"
#include "adapters/SystemClock.h"
#include "adapters/VideoDecoderChoice.h"
#include "cache/CacheFileName.h"
#include "cache/MediaCache.h"
#include "foundation/ProcessAllocator.h"
#include "items/zones/MultiZoneLayout.h"
#include "media/image/ImageServices.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "media/video/VideoImageOutput.h"
#include "media/video/VideoOutputPool.h"
#include "media/video/VideoPlayer.h"
#include "model/ZoneSet.h"
#include "state/AudioSettings.h"
#include "state/VideoFitSetting.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QProcess>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 nowNs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One line of /proc/self/smaps_rollup ("Pss:", "Rss:"), in MiB.
double rollupMiB(const char* field)
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Files below /proc say they are empty: read until the end instead of asking for the size.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').value(0).toDouble() /
                   1024.0;
    }
    return 0;
}

// CPU seconds of another process so far (user and system), 0 when it is gone.
double cpuSecondsOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

// How the UI thread and the screen keep up: ticks of a 5 ms timer on the UI thread, and the times of
// the window's buffer swaps (taken on the render thread).
class Pulse : public QObject {
public:
    static constexpr int kTickMs = 5;

    explicit Pulse(QQuickWindow& window)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = nowNs();
            if (m_lastTick > 0)
                m_tickGaps.push_back(static_cast<double>(now - m_lastTick) / 1e6);
            m_lastTick = now;
        });
        connect(
            &window, &QQuickWindow::frameSwapped, this,
            [this] {
                const qint64 now = nowNs();
                QMutexLocker lock(&m_mutex);
                if (m_lastSwap > 0)
                    m_swapGaps.push_back(static_cast<double>(now - m_lastSwap) / 1e6);
                m_lastSwap = now;
                ++m_swaps;
            },
            Qt::DirectConnection);
        m_timer.start(kTickMs);
    }

    void reset()
    {
        m_tickGaps.clear();
        m_lastTick = 0;
        QMutexLocker lock(&m_mutex);
        m_swapGaps.clear();
        m_lastSwap = 0;
        m_swaps = 0;
    }
    [[nodiscard]] std::vector<double> tickGaps() const { return m_tickGaps; }
    [[nodiscard]] std::vector<double> swapGaps()
    {
        QMutexLocker lock(&m_mutex);
        return m_swapGaps;
    }
    [[nodiscard]] int swaps()
    {
        QMutexLocker lock(&m_mutex);
        return m_swaps;
    }

private:
    QTimer m_timer;
    std::vector<double> m_tickGaps;
    qint64 m_lastTick = 0;
    QMutex m_mutex;
    std::vector<double> m_swapGaps;
    qint64 m_lastSwap = 0;
    int m_swaps = 0;
};

// What the player gives its split screens, with the clips already in a media cache of their own.
struct Rig {
    Rig(const QStringList& clips, int zoneCount)
        : audio(preferences)
        , fit(preferences)
        , cache(clock, MediaCache::Sources{[] { return QStringLiteral("http://127.0.0.1:9"); }, {}, {}, {}})
        , players(clock)
        , images(cache, clock)
    {
        cache.setStorageLocations(
            {dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("tmp"))});
        cache.ensureReady();
        for (const QString& clip : clips.mid(0, zoneCount)) {
            const QString url = QStringLiteral("http://127.0.0.1:9/media/") + QFileInfo(clip).fileName();
            QFile::copy(clip, QDir(cache.directory()).filePath(cacheFileName(cache.cacheKey(url), false)));
            urls.append(url);
        }
        // The zone with the sound plays into the null sink like the others.
        audio.setVolume(0.5);
    }

    ZoneMediaSlot::Services services(int openDelayMs, int staggerMs)
    {
        return ZoneMediaSlot::Services{.cache = cache,
                                       .players = players,
                                       .audio = audio,
                                       .fit = fit,
                                       .clock = clock,
                                       .images = &images,
                                       .openDelayMs = openDelayMs,
                                       .openStaggerMs = staggerMs,
                                       .views = {}};
    }

    ZoneSet zones() const
    {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (qsizetype i = 0; i < urls.size(); ++i)
            list.push_back({{"id", i + 1},
                            {"title", "Zone " + std::to_string(i + 1)},
                            {"type", "video"},
                            {"url", urls.at(i).toStdString()}});
        const nlohmann::ordered_json item{{"id", 1},
                                          {"custom_content", {{"layout", "split_4_grid"}, {"zones", list}}}};
        return parseZoneSet(item, QString());
    }

    QTemporaryDir dir;
    SystemClock clock;
    FakePreferenceStore preferences;
    AudioSettings audio;
    VideoFitSetting fit;
    MediaCache cache;
    MediaVideoPlayerFactory players;
    ImageServices images;
    QStringList urls;
};

class Bench : public QObject {
public:
    Bench(QQuickView& window, Rig& rig)
        : m_window(window)
        , m_rig(rig)
        , m_pulse(window)
        , m_component(window.engine(),
                      QUrl(QStringLiteral("qrc:/qt/qml/Velquor/items/zones/MultiZoneLayoutView.qml")))
    {
        if (m_component.isError())
            std::fprintf(stderr, "%s\n", qPrintable(m_component.errorString()));
    }

    // Shows the split screen; `then` runs once every zone shows its video.
    void open(int openDelayMs, int staggerMs, const char* label, std::function<void()> then)
    {
        m_pulse.reset();
        const int outputsBefore = VideoOutputPool::of(m_window).createdCount();
        const qint64 startNs = nowNs();
        m_view = std::make_unique<MultiZoneLayout>(QStringLiteral("split_1"), m_rig.zones(),
                                                   m_rig.services(openDelayMs, staggerMs));
        QObject* object = m_component.createWithInitialProperties(
            {{QStringLiteral("view"), QVariant::fromValue<QObject*>(m_view.get())}});
        m_item.reset(qobject_cast<QQuickItem*>(object));
        if (!m_item) {
            std::fprintf(stderr, "%s\n", qPrintable(m_component.errorString()));
            QCoreApplication::exit(2);
            return;
        }
        m_item->setParentItem(m_window.contentItem());
        m_item->setSize(m_window.size());
        m_item->setZ(-1);
        // The split screen fades in as the player's cross-fade does, with something turning beside it,
        // so the window has a frame to draw all through the opening and a late one shows.
        m_item->setOpacity(0);
        auto* fade = new QPropertyAnimation(m_item.get(), "opacity", m_item.get());
        fade->setDuration(250);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        setSpinning(true);
        const double builtMs = static_cast<double>(nowNs() - startNs) / 1e6;
        waitForVideos(startNs, [this, startNs, builtMs, label, outputsBefore, then] {
            const double allMs = static_cast<double>(nowNs() - startNs) / 1e6;
            // Building the view holds the UI thread before the first tick can be late.
            std::vector<double> holds = m_pulse.tickGaps();
            holds.push_back(builtMs);
            const std::vector<double> swaps = m_pulse.swapGaps();
            const auto longHolds =
                std::count_if(holds.begin(), holds.end(), [](double gap) { return gap > 50; });
            std::printf(
                "open %-28s all zones showing after %6.0f ms (view built in %5.1f ms); UI thread held "
                "at most %5.1f ms, %2ld holds over 50 ms; longest gap between frames %5.1f ms; video "
                "outputs made %d\n",
                label, allMs, builtMs, percentile(holds, 1), static_cast<long>(longHolds),
                percentile(swaps, 1), VideoOutputPool::of(m_window).createdCount() - outputsBefore);
            std::fflush(stdout);
            setSpinning(false);
            then();
        });
    }

    void close()
    {
        // As the content layer does: marked first, so the outputs go back to the pool.
        if (m_view)
            m_view->markDiscarded();
        m_item.reset();
        m_view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // GStreamer's own pipelines on the same clips, each scaled to the size its zone draws, shown on
    // `display`: started now, measured with the zones.
    void startFloor(const QString& program, const QString& display, const QStringList& clips, int seconds)
    {
        QStringList arguments{QString::number(seconds)};
        const QList<ZoneMediaSlot*> zones = videoZones();
        for (qsizetype i = 0; i < zones.size() && i < clips.size(); ++i) {
            const QSize size = pictureSizeOf(zones.at(i)).isEmpty() ? zones.at(i)->videoRect().size().toSize()
                                                                    : pictureSizeOf(zones.at(i));
            arguments << QStringLiteral(
                             "filesrc location=%1 ! qtdemux ! h264parse ! avdec_h264 max-threads=%2 ! "
                             "videoconvert ! videoscale ! video/x-raw,width=%3,height=%4 ! ximagesink")
                             .arg(clips.at(i))
                             .arg(m_decoderThreads)
                             .arg(size.width())
                             .arg(size.height());
            m_floorSize = size;
        }
        m_floor = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_floor->setProcessEnvironment(environment);
        m_floor->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_floor->start(program, arguments);
        if (!m_floor->waitForStarted(5000))
            std::printf("GStreamer's pipelines did not start: %s\n", qPrintable(m_floor->errorString()));
    }
    void setDecoderThreads(int threads) { m_decoderThreads = threads > 0 ? threads : 4; }

    // The zones play for `seconds`; prints what it cost.
    void steady(int seconds, std::function<void()> then)
    {
        const QList<ZoneMediaSlot*> zones = videoZones();
        auto frames = std::make_shared<std::vector<int>>(zones.size(), 0);
        // A zone whose video stalls is opened again (a new player): counted, since its frames stop meanwhile.
        auto reopens = std::make_shared<std::vector<int>>(zones.size(), 0);
        for (qsizetype i = 0; i < zones.size(); ++i) {
            ZoneMediaSlot* zone = zones.at(i);
            auto* sink = qobject_cast<QVideoSink*>(zone->videoSinkObject());
            connect(sink, &QVideoSink::videoFrameChanged, this, [frames, i](const QVideoFrame& frame) {
                if (frame.isValid())
                    ++(*frames)[static_cast<size_t>(i)];
            });
            auto player = std::make_shared<VideoPlayer*>(zone->player());
            connect(zone, &ZoneMediaSlot::displayChanged, this, [zone, player, reopens, i] {
                if (zone->player() && zone->player() != *player) {
                    *player = zone->player();
                    ++(*reopens)[static_cast<size_t>(i)];
                }
            });
        }
        const qint64 floorPid = m_floor ? m_floor->processId() : 0;
        const double floor0 = cpuSecondsOf(floorPid);
        const double cpu0 = cpuSeconds();
        const qint64 t0 = nowNs();
        m_pulse.reset();
        auto pssMax = std::make_shared<double>(0);
        auto sampler = std::make_shared<QTimer>();
        connect(sampler.get(), &QTimer::timeout, this,
                [pssMax] { *pssMax = std::max(*pssMax, rollupMiB("Pss:")); });
        sampler->start(1000);
        QTimer::singleShot(
            seconds * 1000, this,
            [this, zones, frames, reopens, cpu0, t0, sampler, pssMax, then, floorPid, floor0] {
                sampler->stop();
                const double wall = static_cast<double>(nowNs() - t0) / 1e9;
                const double cpu = cpuSeconds() - cpu0;
                const double floorCpu = cpuSecondsOf(floorPid) - floor0;
                const std::vector<double> ticks = m_pulse.tickGaps();
                std::printf("steady: video zones playing: %lld, for %.1f s: CPU %.0f %% of one core; PSS "
                            "%.1f MiB at the "
                            "end (max %.1f), RSS %.1f MiB; players alive %d\n",
                            static_cast<long long>(zones.size()), wall, 100.0 * cpu / wall, rollupMiB("Pss:"),
                            *pssMax, rollupMiB("Rss:"), VideoPlayer::liveCount());
                for (size_t i = 0; i < frames->size(); ++i) {
                    const QSize picture = pictureSizeOf(zones.at(static_cast<qsizetype>(i)));
                    std::printf(
                        "  zone %zu: %.1f frames/s into its output; pictures of %s; opened again %d times\n",
                        i + 1, (*frames)[i] / wall,
                        picture.isEmpty()
                            ? "the clip's size (drawn by the scene graph)"
                            : qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())),
                        (*reopens)[i]);
                }
                std::printf("  window: %.1f frames/s on screen; longest gap between frames %.1f ms\n",
                            m_pulse.swaps() / wall, percentile(m_pulse.swapGaps(), 1));
                std::printf("  UI thread 5 ms timer: gap median %.1f, p99 %.1f, max %.1f ms\n",
                            percentile(ticks, 0.5), percentile(ticks, 0.99), percentile(ticks, 1));
                if (floorPid > 0) {
                    std::printf("GStreamer's own %lld pipelines (decode, convert, scale to %dx%d, show), "
                                "same %.1f s: "
                                "CPU %.0f %% of one core; the zones cost %.2f x that\n",
                                static_cast<long long>(zones.size()), m_floorSize.width(),
                                m_floorSize.height(), wall, 100.0 * floorCpu / wall,
                                floorCpu > 0 ? cpu / floorCpu : 0.0);
                    m_floor->kill();
                    m_floor->waitForFinished(3000);
                }
                std::fflush(stdout);
                for (ZoneMediaSlot* zone : zones) {
                    disconnect(qobject_cast<QVideoSink*>(zone->videoSinkObject()), nullptr, this, nullptr);
                    disconnect(zone, nullptr, this, nullptr);
                }
                then();
            });
    }

private:
    // The size of the pictures a zone's output makes (the software scene graph's own output), empty
    // where the scene graph draws the video itself.
    [[nodiscard]] static QSize pictureSizeOf(ZoneMediaSlot* zone)
    {
        QObject* sink = zone->videoSinkObject();
        auto* output = sink ? qobject_cast<VideoImageOutput*>(sink->parent()) : nullptr;
        return output ? output->pictureSize() : QSize();
    }

    [[nodiscard]] QList<ZoneMediaSlot*> videoZones() const
    {
        QList<ZoneMediaSlot*> zones;
        for (const ZoneCell* cell : m_view->cells()) {
            if (cell->slot())
                zones.append(cell->slot());
        }
        return zones;
    }

    void setSpinning(bool spinning)
    {
        if (QObject* spinner = m_window.rootObject()->findChild<QObject*>(QStringLiteral("spinner")))
            spinner->setProperty("running", spinning);
    }

    void waitForVideos(qint64 startNs, std::function<void()> then)
    {
        const QList<ZoneMediaSlot*> zones = videoZones();
        if (std::all_of(zones.begin(), zones.end(),
                        [](const ZoneMediaSlot* zone) { return zone->showsVideo(); })) {
            then();
            return;
        }
        if (nowNs() - startNs > 20'000'000'000LL) {
            std::printf("not every zone showed its video within 20 s\n");
            then();
            return;
        }
        QTimer::singleShot(2, this, [this, startNs, then] { waitForVideos(startNs, then); });
    }

    QQuickView& m_window;
    Rig& m_rig;
    Pulse m_pulse;
    QQmlComponent m_component;
    std::unique_ptr<MultiZoneLayout> m_view;
    std::unique_ptr<QQuickItem> m_item;
    std::unique_ptr<QProcess> m_floor;
    QSize m_floorSize;
    int m_decoderThreads = 2;
};

} // namespace

int main(int argc, char* argv[])
{
    ProcessAllocator::tuneForLongPlayback();
    QGuiApplication app(argc, argv);
    // The player's own choice of scene graph (VELQUOR_SCENE_GRAPH=opengl|software overrides it).
    const SceneGraphChoice::Decision sceneGraph = SceneGraphChoice::apply();
    // And its limit on each decoder's threads (VELQUOR_DECODER_THREADS overrides it), and its choice of
    // decoder (VELQUOR_VIDEO_DECODER).
    const DecoderThreadLimit::Decision threads = DecoderThreadLimit::apply();
    GstVideoDecoderRegistry decoderRegistry;
    VideoDecoderChoice::apply(decoderRegistry);
    VideoDecoderChoice::logDecodersInUse();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("media"), QStringLiteral("Directory holding zone-720p-1.mp4 .. -4.mp4"),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of the steady run"),
                      QStringLiteral("s"), QStringLiteral("60")});
    parser.addOption({QStringLiteral("zones"), QStringLiteral("Video zones in the grid (1 to 4)"),
                      QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("opens"), QStringLiteral("Warm openings per way of opening"),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("floor"),
                      QStringLiteral("GStreamer's pipelines to run beside (bench_gst_pipeline)"),
                      QStringLiteral("program")});
    parser.addOption({QStringLiteral("floor-display"),
                      QStringLiteral("The X display GStreamer's pipelines show on"),
                      QStringLiteral("display")});
    parser.process(app);

    const QDir media(parser.value(QStringLiteral("media")));
    QStringList clips;
    for (int i = 1; i <= 4; ++i)
        clips << media.filePath(QStringLiteral("zone-720p-%1.mp4").arg(i));
    for (const QString& clip : clips) {
        if (!QFile::exists(clip)) {
            std::fprintf(stderr, "missing %s: run bench/zones/run.sh\n", qPrintable(clip));
            return 2;
        }
    }
    if (QFile loadavg(QStringLiteral("/proc/loadavg")); loadavg.open(QIODevice::ReadOnly))
        std::printf("load average at start: %s", loadavg.readAll().constData());
    std::printf("backend: %s, scene graph: %s\n",
                qEnvironmentVariableIsSet("QT_MEDIA_BACKEND") ? qgetenv("QT_MEDIA_BACKEND").constData()
                                                              : "default (gstreamer)",
                sceneGraph.api == QSGRendererInterface::Software ? "software" : "OpenGL");

    QQuickView window;
    // Qt 6.4 does not look below qrc:/qt/qml by itself; the module's qmldir lives there.
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window.setColor(Qt::black);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setGeometry(0, 0, 1920, 1080);
    QQmlComponent scene(window.engine());
    scene.setData("import QtQuick\n"
                  "Item {\n"
                  "    Rectangle {\n"
                  "        objectName: \"spinner\"\n"
                  "        property alias running: turn.running\n"
                  "        x: 40; y: 40; width: 48; height: 48; color: \"#536DFE\"; visible: running\n"
                  "        RotationAnimation on rotation { id: turn; running: false; from: 0; to: 360;\n"
                  "            duration: 1000; loops: Animation.Infinite }\n"
                  "    }\n"
                  "}\n",
                  QUrl());
    QObject* root = scene.create();
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(scene.errorString()));
        return 2;
    }
    window.setContent(QUrl(), &scene, root);
    window.show();

    const int zoneCount = std::clamp(parser.value(QStringLiteral("zones")).toInt(), 1, 4);
    std::printf("video zones: %d of 720p, 30 frames/s\n", zoneCount);
    Rig rig(clips, zoneCount);
    Bench bench(window, rig);
    bench.setDecoderThreads(threads.maxThreads);
    const QString floor = parser.value(QStringLiteral("floor"));
    const QString floorDisplay = parser.value(QStringLiteral("floor-display"));
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    const int opens = parser.value(QStringLiteral("opens")).toInt();

    // The steps, in order: the first opening meets a cold window; the rest find the outputs pooled.
    struct Step {
        int delay;
        int stagger;
        const char* label;
    };
    std::vector<Step> steps{
        {MultiZoneLayout::kFirstOpenDelayMs, MultiZoneLayout::kOpenStaggerMs, "cold, spread out"}};
    for (int i = 0; i < opens; ++i)
        steps.push_back(
            {MultiZoneLayout::kFirstOpenDelayMs, MultiZoneLayout::kOpenStaggerMs, "warm, spread out"});
    for (int i = 0; i < opens; ++i)
        steps.push_back({0, 0, "warm, all at once"});
    auto index = std::make_shared<size_t>(0);
    std::function<void()> next;
    next = [&] {
        if (*index == steps.size()) {
            bench.open(MultiZoneLayout::kFirstOpenDelayMs, MultiZoneLayout::kOpenStaggerMs,
                       "for the steady run", [&] {
                           if (!floor.isEmpty())
                               bench.startFloor(floor, floorDisplay, clips.mid(0, zoneCount), seconds + 30);
                           // Measured from 10 s on, past the openings' own work.
                           QTimer::singleShot(10000, &app, [&] {
                               bench.steady(seconds, [&] {
                                   bench.close();
                                   QCoreApplication::quit();
                               });
                           });
                       });
            return;
        }
        const Step step = steps[(*index)++];
        bench.open(step.delay, step.stagger, step.label, [&] {
            QTimer::singleShot(1500, &app, [&] {
                bench.close();
                QTimer::singleShot(500, &app, [&] { next(); });
            });
        });
    };
    QTimer::singleShot(1000, &app, [&] { next(); });
    return QCoreApplication::exec();
}
