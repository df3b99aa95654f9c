#include "media/image/ImageLoad.h"

#include "cache/MediaDownload.h"

#include <QPromise>
#include <QThreadPool>
#include <memory>

ImageLoad::ImageLoad(QObject* parent)
    : QObject(parent)
{
}

// A download still running is a child and goes with the job, without a signal.
ImageLoad::~ImageLoad() = default;

void ImageLoad::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_download) {
        disconnect(m_download, nullptr, this, nullptr);
        m_download->cancel();
    }
    if (m_watcher)
        m_watcher->disconnect(this);
    deleteLater();
}

void ImageLoad::decodeOn(QThreadPool& pool, std::function<ImageDecoder::Result()> work,
                         std::function<void(const ImageDecoder::Result&)> then)
{
    if (m_finished)
        return;
    auto promise = std::make_shared<QPromise<ImageDecoder::Result>>();
    m_watcher = new QFutureWatcher<ImageDecoder::Result>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this, then = std::move(then)] {
        if (m_finished)
            return;
        const QFuture<ImageDecoder::Result> future = m_watcher->future();
        then(future.resultCount() > 0 ? future.result()
                                      : ImageDecoder::Result{{}, QStringLiteral("Not decoded")});
    });
    m_watcher->setFuture(promise->future());
    promise->start();
    pool.start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

void ImageLoad::finishWithImage(const QImage& image)
{
    if (m_finished)
        return;
    m_image = image;
    end();
}

void ImageLoad::finishWithSvg(const QByteArray& bytes)
{
    if (m_finished)
        return;
    m_svgBytes = bytes;
    end();
}

void ImageLoad::fail(const QString& error)
{
    if (m_finished)
        return;
    m_error = error.isEmpty() ? QStringLiteral("The picture could not be loaded") : error;
    end();
}

void ImageLoad::finishLaterWithImage(const QImage& image)
{
    QMetaObject::invokeMethod(
        this, [this, image] { finishWithImage(image); }, Qt::QueuedConnection);
}

void ImageLoad::failLater(const QString& error)
{
    QMetaObject::invokeMethod(
        this, [this, error] { fail(error); }, Qt::QueuedConnection);
}

void ImageLoad::end()
{
    m_finished = true;
    m_download = nullptr;
    emit finished();
    deleteLater();
}
