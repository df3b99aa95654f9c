// Video switching benchmark on QtMultimedia: plays a playlist of short clips back to back and prints,
// per strategy, the time from the advance to the first frame of the next clip presented on screen
// (the first buffer swap after the scene took that frame), resident memory after 10 and after N
// transitions, the picture at every loop of a looping clip, and the CPU share while one 1080p clip plays.
//
// Run it on a display with the OpenGL Quick backend (the software backend draws no VideoOutput):
//   tests/support/with-xvfb.sh build/bench/video/bench_video --media DIR [--mode M] [--transitions N]
// and QT_MEDIA_BACKEND=ffmpeg for the FFmpeg backend. DIR comes from scripts/make-test-videos.sh.
//
// Modes:
//   single       one player, its source replaced at each advance (the naive way)
//   cold         a new player per item on the hidden output, raised at its first frame
//   prewarm      the next item's new player opened and paused at 0 ahead of time, raised at the advance
//   reuse        prewarm with two players that swap roles instead of being recreated
//   app          the player's own views: a new SingleMedia per item, the next video prepared by VideoPreload
//   app-one-view one SingleMedia whose input changes at each item (no view churn)
//   app-cold     the same without preparing: each item opens its file when its turn comes
//   app-no-reuse app, with views torn down unannounced: each view sets up a new video output
//   loop         one clip looping on the backend's own loop: frame gaps and empty frames at each loop
//   churn        N players opened, played to their first frame and destroyed: resident memory
//   churn-reuse  the same with one player whose source is replaced N times
//   cpu          one 1080p clip looping for --seconds: CPU share of one core and frames presented

#include "FakePreferenceStore.h"
#include "adapters/DecoderThreadLimit.h"
#include "adapters/SystemClock.h"
#include "cache/CacheFileName.h"
#include "cache/MediaCache.h"
#include "foundation/ProcessAllocator.h"
#include "items/SingleMedia.h"
#include "media/video/MediaVideoPlayerFactory.h"
#include "media/video/VideoOutputPool.h"
#include "media/video/VideoPlayer.h"
#include "media/video/VideoPreload.h"
#include "state/AudioSettings.h"
#include "state/VideoFitSetting.h"

#include <QAudioOutput>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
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

double rssMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void printStats(const char* label, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-34s no samples\n", label);
        return;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
    };
    std::printf("%-34s n=%zu min=%.1f median=%.1f p90=%.1f max=%.1f ms\n", label, values.size(),
                values.front(), at(0.5), at(0.9), values.back());
}

// Watches the window for "the frame that shows the new clip has been swapped to the screen". Armed
// on the UI thread once the new clip's frame is in its output and the output is raised; the next scene
// synchronisation (UI thread blocked) takes that state, and the swap after it is the presentation.
class PresentationProbe : public QObject {
public:
    explicit PresentationProbe(QQuickWindow& window)
    {
        connect(
            &window, &QQuickWindow::beforeSynchronizing, this,
            [this] {
                if (m_armed.load() && !m_synced.load())
                    m_synced = true;
            },
            Qt::DirectConnection);
        connect(
            &window, &QQuickWindow::frameSwapped, this,
            [this] {
                m_swaps.fetch_add(1);
                if (m_synced.load() && !m_done.load()) {
                    m_presentedNs = nowNs();
                    m_done = true;
                }
            },
            Qt::DirectConnection);
    }

    void reset()
    {
        m_armed = false;
        m_synced = false;
        m_done = false;
    }
    void arm(QQuickWindow& window)
    {
        if (m_armed.load())
            return;
        m_armed = true;
        window.update();
    }
    [[nodiscard]] bool armed() const { return m_armed.load(); }
    [[nodiscard]] bool presented() const { return m_done.load(); }
    [[nodiscard]] qint64 presentedNs() const { return m_presentedNs.load(); }
    [[nodiscard]] int swaps() const { return m_swaps.load(); }

private:
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_synced{false};
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_presentedNs{0};
    std::atomic<int> m_swaps{0};
};

bool g_relay = false;

struct Player {
    std::unique_ptr<QMediaPlayer> media;
    std::unique_ptr<QAudioOutput> audio;
    // With --relay the player decodes into a sink of its own and its frames are handed to the output's.
    std::unique_ptr<QVideoSink> ownSink;
    bool hasFrame = false;
    QString source;
};

std::unique_ptr<Player> makePlayer()
{
    auto p = std::make_unique<Player>();
    p->media = std::make_unique<QMediaPlayer>();
    p->audio = std::make_unique<QAudioOutput>();
    p->audio->setVolume(0.0F);
    p->media->setAudioOutput(p->audio.get());
    if (g_relay)
        p->ownSink = std::make_unique<QVideoSink>();
    return p;
}

// Points the player at `output`: directly, or through its own sink with --relay. Returns the sink the
// player decodes into.
QVideoSink* route(Player& p, QVideoSink* output)
{
    if (!p.ownSink) {
        p.media->setVideoOutput(output);
        return output;
    }
    QObject::disconnect(p.ownSink.get(), nullptr, nullptr, nullptr);
    QObject::connect(p.ownSink.get(), &QVideoSink::videoFrameChanged, output,
                     [output](const QVideoFrame& frame) { output->setVideoFrame(frame); });
    if (p.media->videoSink() != p.ownSink.get())
        p.media->setVideoOutput(p.ownSink.get());
    return p.ownSink.get();
}

// What the player screen gives its video views, with the clips already in a media cache of their own.
struct AppRig {
    explicit AppRig(const QStringList& clips)
        : audio(preferences)
        , fit(preferences)
        , cache(clock, MediaCache::Sources{[] { return QStringLiteral("http://127.0.0.1:9"); }, {}, {}, {}})
        , players(clock)
        , preload(cache, players, audio, clock, VideoPreload::kSettleDelayMs)
    {
        cache.setStorageLocations(
            {dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("tmp"))});
        cache.ensureReady();
        for (const QString& clip : clips) {
            const QString url = QStringLiteral("http://127.0.0.1:9/media/") + QFileInfo(clip).fileName();
            QFile::copy(clip, QDir(cache.directory()).filePath(cacheFileName(cache.cacheKey(url), false)));
            urls.append(url);
        }
        audio.setVolume(0.0);
    }
    SingleMedia::Services services()
    {
        return SingleMedia::Services{cache, preload, players, audio, fit, clock, nullptr};
    }

    QTemporaryDir dir;
    SystemClock clock;
    FakePreferenceStore preferences;
    AudioSettings audio;
    VideoFitSetting fit;
    MediaCache cache;
    MediaVideoPlayerFactory players;
    VideoPreload preload;
    QStringList urls;
};

class Bench : public QObject {
public:
    Bench(QQuickView& view, QStringList clips, int transitions, int itemMs)
        : m_view(view)
        , m_probe(view)
        , m_clips(std::move(clips))
        , m_transitions(transitions)
        , m_itemMs(itemMs)
    {
        QQuickItem* root = view.rootObject();
        m_outputs[0] = root->findChild<QQuickItem*>(QStringLiteral("outputA"));
        m_outputs[1] = root->findChild<QQuickItem*>(QStringLiteral("outputB"));
        m_host = root->findChild<QQuickItem*>(QStringLiteral("appHost"));
    }

    QVideoSink* sinkOf(int slot) const { return m_outputs[slot]->property("videoSink").value<QVideoSink*>(); }
    void raise(int slot)
    {
        m_outputs[slot]->setZ(1);
        m_outputs[1 - slot]->setZ(0);
        m_outputs[slot]->setVisible(true);
    }
    QUrl clipUrl(int index) const { return QUrl::fromLocalFile(m_clips.at(index % m_clips.size())); }

    // One advance of the playlist begins: the memory figure after 10, the probe and the clock restart.
    void beginTransition()
    {
        if (m_index == 10)
            m_rssAfter10 = rssMiB();
        ++m_index;
        m_probe.reset();
        m_advanceNs = nowNs();
        m_advanceSwaps = m_probe.swaps();
    }

    // The next advance comes when the current item's time is up, counted from its advance.
    void advanceAfterTheItem(void (Bench::*next)())
    {
        const qint64 spent = (nowNs() - m_advanceNs) / 1'000'000;
        QTimer::singleShot(std::max<qint64>(1, m_itemMs - spent), this, [this, next] { (this->*next)(); });
    }

    // ---- transitions: single, cold, prewarm, reuse
    void runTransitions(const QString& mode, std::function<void()> done)
    {
        m_mode = mode;
        m_done = std::move(done);
        m_index = 0;
        m_latencies.clear();
        m_failures = 0;
        m_notReady = 0;
        m_slot = 0;
        m_players[0] = makePlayer();
        load(*m_players[0], 0, 0);
        m_players[0]->media->play();
        raise(0);
        if (m_mode == QStringLiteral("prewarm") || m_mode == QStringLiteral("reuse"))
            prepareNext();
        QTimer::singleShot(m_itemMs, this, [this] { advance(); });
    }

    void load(Player& p, int slot, int clip)
    {
        p.hasFrame = false;
        p.source = clipUrl(clip).toString();
        QObject::disconnect(sinkOf(slot), nullptr, this, nullptr);
        QVideoSink* decoded = route(p, sinkOf(slot));
        Player* raw = &p;
        connect(decoded, &QVideoSink::videoFrameChanged, this, [this, raw, slot](const QVideoFrame& frame) {
            if (!frame.isValid())
                return;
            if (!raw->hasFrame) {
                raw->hasFrame = true;
                if (m_waitingSlot == slot && raw == m_players[slot].get())
                    onFirstFrame(slot);
            }
        });
        p.media->setSource(clipUrl(clip));
        if (m_mode == QStringLiteral("prewarm") || m_mode == QStringLiteral("reuse"))
            p.media->setLoops(QMediaPlayer::Infinite);
    }

    void prepareNext()
    {
        const int slot = 1 - m_slot;
        if (m_mode == QStringLiteral("prewarm") || !m_players[slot])
            m_players[slot] = makePlayer();
        else
            m_players[slot]->media->stop();
        load(*m_players[slot], slot, m_index + 1);
        m_players[slot]->media->pause();
    }

    void advance()
    {
        if (m_index >= m_transitions) {
            finish();
            return;
        }
        beginTransition();
        if (m_mode == QStringLiteral("single")) {
            m_waitingSlot = 0;
            load(*m_players[0], 0, m_index);
            m_players[0]->media->play();
        } else if (m_mode == QStringLiteral("cold")) {
            const int slot = 1 - m_slot;
            m_players[slot] = makePlayer();
            m_waitingSlot = slot;
            load(*m_players[slot], slot, m_index);
            m_players[slot]->media->play();
        } else {
            const int slot = 1 - m_slot;
            m_waitingSlot = slot;
            m_players[slot]->media->play();
            if (m_players[slot]->hasFrame)
                onFirstFrame(slot);
            else
                ++m_notReady;
        }
        QTimer::singleShot(5, this, [this] { poll(); });
    }

    void onFirstFrame(int slot)
    {
        m_waitingSlot = -1;
        if (m_mode != QStringLiteral("single")) {
            raise(slot);
            const int old = m_slot;
            m_slot = slot;
            // The replaced player stops at once and goes after a short delay, as the views do.
            m_players[old]->media->pause();
            QTimer::singleShot(150, this, [this, old] {
                if (m_slot == old)
                    return;
                if (m_mode == QStringLiteral("cold") || m_mode == QStringLiteral("prewarm"))
                    m_players[old].reset();
                if (m_mode == QStringLiteral("prewarm") || m_mode == QStringLiteral("reuse"))
                    prepareNext();
            });
        }
        m_probe.arm(m_view);
    }

    void poll()
    {
        if (!m_probe.presented()) {
            if (nowNs() - m_advanceNs > 5'000'000'000LL) {
                std::printf("transition %d: no frame after 5 s\n", m_index);
                m_failures++;
            } else {
                QTimer::singleShot(2, this, [this] { poll(); });
                return;
            }
        } else {
            m_latencies.push_back(static_cast<double>(m_probe.presentedNs() - m_advanceNs) / 1e6);
        }
        advanceAfterTheItem(&Bench::advance);
    }

    void finish()
    {
        const double rssEnd = rssMiB();
        std::printf("mode %-8s transitions %d, item %d ms, failures %d, next not ready at advance %d\n",
                    qPrintable(m_mode), m_index, m_itemMs, m_failures, m_notReady);
        printStats("  advance -> first frame presented", m_latencies);
        std::printf("  RSS after 10: %.1f MiB, after %d: %.1f MiB\n", m_rssAfter10, m_index, rssEnd);
        std::fflush(stdout);
        m_players[0].reset();
        m_players[1].reset();
        m_done();
    }

    // ---- app: SingleMedia views, as the content layer makes them
    void runApp(bool prewarm, bool oneView, bool noReuse, std::function<void()> done)
    {
        m_appOneView = oneView;
        m_appNoReuse = noReuse;
        m_mode = oneView   ? QStringLiteral("app-one-view")
                 : noReuse ? QStringLiteral("app-no-reuse")
                 : prewarm ? QStringLiteral("app")
                           : QStringLiteral("app-cold");
        m_swaps0 = m_probe.swaps();
        m_start0 = nowNs();
        m_done = std::move(done);
        m_index = 0;
        m_failures = 0;
        m_notReady = 0;
        m_latencies.clear();
        m_objectMs.clear();
        m_qmlMs.clear();
        m_armedMs.clear();
        m_framesLate.clear();
        m_app = std::make_unique<AppRig>(m_clips);
        m_appPrewarm = prewarm;
        m_outputs[0]->setVisible(false);
        m_outputs[1]->setVisible(false);
        m_viewComponent = std::make_unique<QQmlComponent>(
            m_view.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Velquor/items/SingleMediaView.qml")));
        showAppItem(0);
        if (m_appPrewarm)
            m_app->preload.prepare(m_app->urls.at(1 % m_app->urls.size()));
        QTimer::singleShot(m_itemMs, this, [this] { advanceApp(); });
    }

    void showAppItem(int index)
    {
        const QString url = m_app->urls.at(index % m_app->urls.size());
        if (m_appOneView && m_appMedia) {
            m_appMedia->setInput(url, true);
            return;
        }
        const qint64 startNs = nowNs();
        auto* media = new SingleMedia(ItemViewKind::Video, QStringLiteral("media_%1").arg(index), url, true,
                                      {}, m_app->services());
        const qint64 builtNs = nowNs();
        QObject* object = m_viewComponent->createWithInitialProperties(
            {{QStringLiteral("view"), QVariant::fromValue<QObject*>(media)}});
        if (index > 0) {
            m_objectMs.push_back(static_cast<double>(builtNs - startNs) / 1e6);
            m_qmlMs.push_back(static_cast<double>(nowNs() - builtNs) / 1e6);
        }
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            std::fprintf(stderr, "%s\n", qPrintable(m_viewComponent->errorString()));
            QCoreApplication::exit(2);
            return;
        }
        media->setParent(item);
        item->setParentItem(m_host);
        item->setSize(m_host->size());
        m_appItems.append(item);
        m_appMedia = media;
    }

    void advanceApp()
    {
        if (m_index >= m_transitions) {
            finishApp();
            return;
        }
        // Whether memory levels off or keeps climbing shows in the steps between.
        if (m_index > 0 && m_index % 100 == 0) {
            std::printf("  RSS after %d: %.1f MiB\n", m_index, rssMiB());
            std::fflush(stdout);
        }
        beginTransition();
        const bool wasPrepared = m_app->preload.preparedCount() > 0;
        showAppItem(m_index);
        if (m_appPrewarm && !wasPrepared)
            ++m_notReady;
        if (m_appPrewarm)
            m_app->preload.prepare(m_app->urls.at((m_index + 1) % m_app->urls.size()));
        pollApp();
    }

    void pollApp()
    {
        // The new view shows its clip once its sink holds a picture; the probe then waits for the swap.
        auto* sink = qobject_cast<QVideoSink*>(m_appMedia->videoSinkObject());
        if (!m_probe.armed() && m_appMedia->showsVideo() && sink && sink->videoFrame().isValid()) {
            m_probe.arm(m_view);
            m_armedMs.push_back(static_cast<double>(nowNs() - m_advanceNs) / 1e6);
        }
        if (!m_probe.presented()) {
            if (nowNs() - m_advanceNs > 5'000'000'000LL) {
                ++m_failures;
            } else {
                QTimer::singleShot(1, this, [this] { pollApp(); });
                return;
            }
        } else {
            m_latencies.push_back(static_cast<double>(m_probe.presentedNs() - m_advanceNs) / 1e6);
            m_framesLate.push_back(m_probe.swaps() - m_advanceSwaps);
        }
        // The old view goes after the cross-fade; everything but the newest is discarded, marked first as
        // the content layer does so that its video output goes back to the pool.
        QTimer::singleShot(250, this, [this] {
            while (m_appItems.size() > 1) {
                QQuickItem* item = m_appItems.takeFirst();
                if (!m_appNoReuse) {
                    if (auto* view = qobject_cast<ItemView*>(item->property("view").value<QObject*>()))
                        view->markDiscarded();
                }
                delete item;
            }
        });
        advanceAfterTheItem(&Bench::advanceApp);
    }

    void finishApp()
    {
        qDeleteAll(m_appItems);
        m_appItems.clear();
        m_appMedia = nullptr;
        m_app->preload.releaseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double rssEnd = rssMiB();
        std::printf("mode %-8s transitions %d, item %d ms, failures %d, next not prepared at advance %d\n",
                    qPrintable(m_mode), m_index, m_itemMs, m_failures, m_notReady);
        printStats("  advance -> first frame presented", m_latencies);
        printStats("    of which: view object built", m_objectMs);
        printStats("    of which: QML view created", m_qmlMs);
        printStats("    advance -> picture in the view", m_armedMs);
        printStats("  swaps from advance to presented", m_framesLate);
        const double seconds = static_cast<double>(nowNs() - m_start0) / 1e9;
        const int swaps = std::max(1, m_probe.swaps() - m_swaps0);
        std::printf("  scene graph: %.1f frames/s over the run (%.1f ms a frame)\n", swaps / seconds,
                    1000.0 * seconds / swaps);
        std::printf(
            "  RSS after 10: %.1f MiB, after %d: %.1f MiB; players alive at the end: %d; video outputs "
            "made so far: %d\n",
            m_rssAfter10, m_index, rssEnd, VideoPlayer::liveCount(),
            VideoOutputPool::of(m_view).createdCount());
        std::fflush(stdout);
        m_app.reset();
        m_outputs[0]->setVisible(true);
        m_outputs[1]->setVisible(true);
        m_done();
    }

    // ---- loop: the backend's own looping
    void runLoop(const QString& clip, int seconds, std::function<void()> done)
    {
        m_done = std::move(done);
        m_players[0] = makePlayer();
        QVideoSink* decoded = route(*m_players[0], sinkOf(0));
        raise(0);
        m_players[0]->media->setSource(QUrl::fromLocalFile(clip));
        m_players[0]->media->setLoops(QMediaPlayer::Infinite);
        // Frame arrival times, and which gaps straddle a loop (the frame's start time goes backwards).
        auto frames = std::make_shared<std::vector<qint64>>();
        auto loopGaps = std::make_shared<std::vector<double>>();
        auto invalid = std::make_shared<int>(0);
        auto lastStart = std::make_shared<qint64>(-1);
        connect(decoded, &QVideoSink::videoFrameChanged, this,
                [frames, invalid, loopGaps, lastStart](const QVideoFrame& f) {
                    if (!f.isValid()) {
                        ++*invalid;
                        return;
                    }
                    const qint64 now = nowNs();
                    if (*lastStart >= 0 && f.startTime() >= 0 && f.startTime() + 100000 < *lastStart &&
                        !frames->empty())
                        loopGaps->push_back(static_cast<double>(now - frames->back()) / 1e6);
                    if (f.startTime() >= 0)
                        *lastStart = f.startTime();
                    frames->push_back(now);
                });
        auto stoppedAt = std::make_shared<qint64>(-1);
        connect(m_players[0]->media.get(), &QMediaPlayer::mediaStatusChanged, this,
                [stoppedAt, this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia && m_players[0] &&
                        m_players[0]->media->playbackState() == QMediaPlayer::StoppedState && *stoppedAt < 0)
                        *stoppedAt = nowNs();
                });
        const qint64 startedNs = nowNs();
        m_players[0]->media->play();
        QTimer::singleShot(seconds * 1000, this, [this, frames, invalid, loopGaps, stoppedAt, startedNs] {
            std::vector<double> gaps;
            for (size_t i = 1; i < frames->size(); ++i)
                gaps.push_back(static_cast<double>((*frames)[i] - (*frames)[i - 1]) / 1e6);
            std::printf("loop: %zu frames, %d empty frames, %zu loops", frames->size(), *invalid,
                        loopGaps->size());
            if (*stoppedAt >= 0)
                std::printf(", playback STOPPED at end of media after %.1f s",
                            static_cast<double>(*stoppedAt - startedNs) / 1e9);
            std::printf("\n");
            printStats("  gap between any two frames", gaps);
            printStats("  gap across a loop", *loopGaps);
            std::fflush(stdout);
            m_players[0].reset();
            m_done();
        });
    }

    // ---- churn: create and destroy players
    void runChurn(int count, bool reuse, std::function<void()> done)
    {
        m_churnReuse = reuse;
        std::printf("churn: %s\n",
                    reuse ? "one player, its source replaced each time" : "a new player each time");
        m_done = std::move(done);
        m_index = 0;
        m_churnTarget = count;
        churnOne();
    }
    void churnOne()
    {
        if (m_index == 10 || m_index == 100 || m_index == m_churnTarget)
            std::printf("churn: RSS after %d players: %.1f MiB\n", m_index, rssMiB());
        std::fflush(stdout);
        if (m_index >= m_churnTarget) {
            m_players[0].reset();
            m_done();
            return;
        }
        ++m_index;
        if (!m_churnReuse || !m_players[0])
            m_players[0] = makePlayer();
        else
            m_players[0]->media->stop();
        QVideoSink* decoded = route(*m_players[0], sinkOf(0));
        raise(0);
        connect(decoded, &QVideoSink::videoFrameChanged, this, [this, decoded](const QVideoFrame& f) {
            if (!f.isValid())
                return;
            QObject::disconnect(decoded, nullptr, this, nullptr);
            QTimer::singleShot(0, this, [this] {
                if (!m_churnReuse)
                    m_players[0].reset();
                churnOne();
            });
        });
        m_players[0]->media->setSource(clipUrl(m_index));
        m_players[0]->media->play();
    }

    // ---- cpu: one 1080p clip
    void runCpu(const QString& clip, int seconds, std::function<void()> done)
    {
        m_done = std::move(done);
        m_players[0] = makePlayer();
        QVideoSink* decoded = route(*m_players[0], sinkOf(0));
        raise(0);
        m_players[0]->media->setSource(QUrl::fromLocalFile(clip));
        m_players[0]->media->setLoops(QMediaPlayer::Infinite);
        auto frames = std::make_shared<int>(0);
        connect(decoded, &QVideoSink::videoFrameChanged, this, [frames](const QVideoFrame&) { ++*frames; });
        m_players[0]->media->play();
        // Measure after the pipeline is up.
        QTimer::singleShot(1000, this, [this, seconds, frames] {
            const double cpu0 = cpuSeconds();
            const qint64 t0 = nowNs();
            const int swaps0 = m_probe.swaps();
            const int frames0 = *frames;
            QTimer::singleShot(seconds * 1000, this, [this, cpu0, t0, swaps0, frames0, frames] {
                const double wall = static_cast<double>(nowNs() - t0) / 1e9;
                std::printf("cpu: %.0f %% of one core over %.1f s; %.1f frames/s decoded, %.1f swaps/s; RSS "
                            "%.1f MiB\n",
                            100.0 * (cpuSeconds() - cpu0) / wall, wall, (*frames - frames0) / wall,
                            (m_probe.swaps() - swaps0) / wall, rssMiB());
                std::fflush(stdout);
                m_players[0].reset();
                m_done();
            });
        });
    }

private:
    QQuickView& m_view;
    PresentationProbe m_probe;
    QStringList m_clips;
    int m_transitions;
    int m_itemMs;
    QQuickItem* m_outputs[2] = {nullptr, nullptr};
    QQuickItem* m_host = nullptr;
    std::unique_ptr<Player> m_players[2];
    std::unique_ptr<AppRig> m_app;
    bool m_appPrewarm = false;
    bool m_appOneView = false;
    bool m_appNoReuse = false;
    int m_swaps0 = 0;
    qint64 m_start0 = 0;
    std::unique_ptr<QQmlComponent> m_viewComponent;
    QList<QQuickItem*> m_appItems;
    SingleMedia* m_appMedia = nullptr;
    int m_slot = 0;
    int m_waitingSlot = -1;
    int m_index = 0;
    int m_failures = 0;
    int m_notReady = 0;
    int m_churnTarget = 0;
    bool m_churnReuse = false;
    qint64 m_advanceNs = 0;
    double m_rssAfter10 = 0;
    QString m_mode;
    std::vector<double> m_latencies;
    std::vector<double> m_objectMs;
    std::vector<double> m_qmlMs;
    std::vector<double> m_armedMs;
    std::vector<double> m_framesLate;
    int m_advanceSwaps = 0;
    std::function<void()> m_done;
};

const char* kScene = R"(
import QtQuick
import QtMultimedia
Rectangle {
    color: "black"
    VideoOutput { objectName: "outputA"; anchors.fill: parent }
    VideoOutput { objectName: "outputB"; anchors.fill: parent }
    Item { objectName: "appHost"; anchors.fill: parent }
}
)";

} // namespace

int main(int argc, char* argv[])
{
    // As the player does, unless asked to show what the allocator's defaults do.
    const bool tuneAllocator =
        !QByteArrayView(argc > 1 ? argv[argc - 1] : "").contains("--default-allocator");
    if (tuneAllocator)
        ProcessAllocator::tuneForLongPlayback();
    QGuiApplication app(argc, argv);
    // The player's limit on each decoder's threads (VELQUOR_DECODER_THREADS overrides it).
    DecoderThreadLimit::apply();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("media"), QStringLiteral("Directory from make-test-videos.sh"),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("mode"),
                      QStringLiteral("single|cold|prewarm|reuse|app|app-cold|app-one-view|app-no-reuse|loop|"
                                     "churn|churn-reuse|cpu|all"),
                      QStringLiteral("mode"), QStringLiteral("all")});
    parser.addOption({QStringLiteral("transitions"), QStringLiteral("Transitions per mode"),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("item-ms"), QStringLiteral("Time per item"), QStringLiteral("ms"),
                      QStringLiteral("400")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of the loop and cpu runs"),
                      QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption(
        {QStringLiteral("relay"), QStringLiteral("Decode into the player's own sink and hand frames on")});
    parser.addOption({QStringLiteral("default-allocator"),
                      QStringLiteral("Keep glibc's allocator defaults (give it as the last argument)")});
    parser.process(app);
    g_relay = parser.isSet(QStringLiteral("relay"));

    const QDir media(parser.value(QStringLiteral("media")));
    QStringList clips;
    for (const char* name : {"clip-1080p-a.mp4", "clip-720p.mp4", "clip-1080p-b.mp4", "clip-480p.mp4",
                             "clip-1080p-c.mp4", "clip-portrait.mp4"})
        clips << media.filePath(QString::fromLatin1(name));
    for (const QString& clip : clips) {
        if (!QFile::exists(clip)) {
            std::fprintf(stderr, "missing %s: run scripts/make-test-videos.sh first\n", qPrintable(clip));
            return 2;
        }
    }
    std::printf("allocator: %s\n", tuneAllocator ? "tuned as in the player" : "glibc defaults");
    std::printf("backend: %s, frames %s, scene graph: %s\n",
                qEnvironmentVariableIsSet("QT_MEDIA_BACKEND") ? qgetenv("QT_MEDIA_BACKEND").constData()
                                                              : "default (gstreamer)",
                g_relay ? "relayed from the player's own sink" : "straight into the VideoOutput",
                qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? qgetenv("QT_QUICK_BACKEND").constData()
                                                              : "default");

    if (QFile loadavg(QStringLiteral("/proc/loadavg")); loadavg.open(QIODevice::ReadOnly))
        std::printf("load average at start: %s", loadavg.readAll().constData());

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::black);
    view.setGeometry(0, 0, 1920, 1080);
    QQmlComponent component(view.engine());
    component.setData(kScene, QUrl());
    QObject* root = component.create();
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    view.setContent(QUrl(), &component, root);
    view.show();

    Bench bench(view, clips, parser.value(QStringLiteral("transitions")).toInt(),
                parser.value(QStringLiteral("item-ms")).toInt());
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    QString mode = parser.value(QStringLiteral("mode"));
    QStringList modes =
        mode == QStringLiteral("all")
            ? QStringList{QStringLiteral("single"),     QStringLiteral("cold"), QStringLiteral("prewarm"),
                          QStringLiteral("reuse"),      QStringLiteral("app"),  QStringLiteral("app-cold"),
                          QStringLiteral("loop"),       QStringLiteral("cpu"),  QStringLiteral("churn"),
                          QStringLiteral("churn-reuse")}
            : mode.split(QLatin1Char(','));

    std::function<void()> next;
    next = [&] {
        if (modes.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        const QString m = modes.takeFirst();
        auto then = [&] { QTimer::singleShot(500, &app, [&] { next(); }); };
        if (m == QStringLiteral("loop"))
            bench.runLoop(media.filePath(QStringLiteral("clip-1080p-b.mp4")), seconds, then);
        else if (m == QStringLiteral("cpu"))
            bench.runCpu(media.filePath(QStringLiteral("clip-1080p-a.mp4")), seconds, then);
        else if (m == QStringLiteral("app") || m == QStringLiteral("app-cold"))
            bench.runApp(m == QStringLiteral("app"), false, false, then);
        else if (m == QStringLiteral("app-one-view"))
            bench.runApp(true, true, false, then);
        else if (m == QStringLiteral("app-no-reuse"))
            bench.runApp(true, false, true, then);
        else if (m == QStringLiteral("churn"))
            bench.runChurn(parser.value(QStringLiteral("transitions")).toInt(), false, then);
        else if (m == QStringLiteral("churn-reuse"))
            bench.runChurn(parser.value(QStringLiteral("transitions")).toInt(), true, then);
        else
            bench.runTransitions(m, then);
    };
    QTimer::singleShot(500, &app, [&] { next(); });
    return QCoreApplication::exec();
}
