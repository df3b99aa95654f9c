#pragma once

#include "FakePlatform.h"
#include "FakeVideoPlayer.h"
#include "ManagementSimulator.h"
#include "cache/CacheFileName.h"
#include "cache/MediaCache.h"
#include "items/ItemViewRequest.h"
#include "items/SingleMedia.h"
#include "items/announcement/AnnouncementCard.h"
#include "items/zones/ZoneMediaSlot.h"
#include "media/video/VideoPreload.h"
#include "state/AudioSettings.h"
#include "state/VideoFitSetting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The video views' world for one test: a manual clock, the sound and fit settings, a media cache in a
// temporary folder that downloads from a simulator on loopback, the preloader, and players made by
// `players` (fakes unless a test brings the real factory).
class VideoTestRig {
public:
    explicit VideoTestRig(VideoPlayerFactory* realPlayers = nullptr)
        : audio(platform.preferences)
        , fit(platform.preferences)
        , players(realPlayers ? *realPlayers : fakePlayers)
    {
        if (!simulator.start())
            qFatal("the simulator cannot listen");
        const QString base = simulator.baseUrlText();
        cache = std::make_unique<MediaCache>(platform.clock,
                                             MediaCache::Sources{[base] { return base; }, {}, {}, {}});
        cache->setStorageLocations(
            {dir.filePath(QStringLiteral("support")), dir.filePath(QStringLiteral("tmp"))});
        cache->ensureReady();
        preload = std::make_unique<VideoPreload>(*cache, players, audio, platform.clock);
    }

    // Lets the cache's queue run dry, so nothing is downloading when the rig goes away.
    ~VideoTestRig()
    {
        for (int i = 0; i < 400 && cache->isWorkerRunning(); ++i) {
            platform.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
            QTest::qWait(5);
        }
        preload.reset();
    }
    VideoTestRig(const VideoTestRig&) = delete;
    VideoTestRig& operator=(const VideoTestRig&) = delete;

    [[nodiscard]] QString mediaUrl(const QString& name) const
    {
        return simulator.url(QStringLiteral("/media/") + name).toString();
    }

    // Puts a video into the cache as if it had been downloaded; returns its path.
    QString placeInCache(const QString& url, const QByteArray& bytes = QByteArray(40000, 'v'))
    {
        const QString path = QDir(cache->directory()).filePath(cacheFileName(cache->cacheKey(url), false));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    [[nodiscard]] SingleMedia::Services services()
    {
        return SingleMedia::Services{*cache, *preload, players, audio, fit, platform.clock, nullptr};
    }

    // The zones' services; zone videos open at once unless a test asks for the delays. Text zones get
    // announcement cards, as the player's wiring gives them; web zones the placeholder of a kind
    // without a view.
    [[nodiscard]] ZoneMediaSlot::Services zoneServices(int openDelayMs = 0, int openStaggerMs = 0)
    {
        ManualClock& clock = platform.clock;
        auto views = [&clock](const ItemViewRequest& request, QObject* parent) -> ItemView* {
            if (request.kind == ItemViewKind::Announcement)
                return new AnnouncementCard(request.identity, AnnouncementContent::fromMap(request.sourceMap),
                                            clock, request.onEnded, parent);
            return ItemViewFactory().create(request, parent);
        };
        return ZoneMediaSlot::Services{.cache = *cache,
                                       .players = players,
                                       .audio = audio,
                                       .fit = fit,
                                       .clock = platform.clock,
                                       .images = nullptr,
                                       .openDelayMs = openDelayMs,
                                       .openStaggerMs = openStaggerMs,
                                       .views = views};
    }

    std::unique_ptr<SingleMedia> makeView(const QString& url, bool isVideo = true,
                                          std::function<void()> onEnded = {})
    {
        return std::make_unique<SingleMedia>(ItemViewKind::Video, QStringLiteral("media_1"), url, isVideo,
                                             std::move(onEnded), services());
    }

    // The media requests the simulator has seen for `url`.
    [[nodiscard]] int requestsFor(const QString& url) const
    {
        return simulator.requestCount(QUrl(url).path());
    }

    QTemporaryDir dir;
    FakePlatform platform;
    AudioSettings audio;
    VideoFitSetting fit;
    FakeVideoPlayerFactory fakePlayers;
    VideoPlayerFactory& players;
    ManagementSimulator simulator;
    std::unique_ptr<MediaCache> cache;
    std::unique_ptr<VideoPreload> preload;
};
