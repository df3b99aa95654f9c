#include "media/image/ImageServices.h"

#include "cache/MediaCache.h"
#include "media/image/NetworkImageLoader.h"

ImageServices::ImageServices(MediaCache& cache, Clock& clock, RetrySpread retrySpread, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_clock(clock)
    , m_retrySpread(std::move(retrySpread))
    , m_loader(new NetworkImageLoader(
          clock, [&cache] { return cache.storageLocations().temporary; }, this))
{
    connect(&m_cache, &MediaCache::storageCleared, m_loader, &NetworkImageLoader::clearMemory);
}

ImageServices::~ImageServices() = default;
