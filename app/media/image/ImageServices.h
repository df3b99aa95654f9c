#pragma once

#include "foundation/RetrySpread.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class MediaCache;
class NetworkImageLoader;

// What every SignageNetworkImage works with: the media cache, the image loader, and the clock and the
// spread of its retries. One per process, built by AppContext, which also ties the loader's memory to the
// cache's clearStorage. Views hand it down to their pictures as a property (`images: view.images`), so
// nothing looks it up globally.
class ImageServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created at start-up")
public:
    ImageServices(MediaCache& cache, Clock& clock, RetrySpread retrySpread = {}, QObject* parent = nullptr);
    ~ImageServices() override;

    [[nodiscard]] MediaCache& cache() const { return m_cache; }
    [[nodiscard]] NetworkImageLoader& loader() const { return *m_loader; }
    [[nodiscard]] Clock& clock() const { return m_clock; }
    [[nodiscard]] const RetrySpread& retrySpread() const { return m_retrySpread; }

private:
    MediaCache& m_cache;
    Clock& m_clock;
    RetrySpread m_retrySpread;
    NetworkImageLoader* m_loader;
};
