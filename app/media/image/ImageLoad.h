#pragma once

#include "cache/MediaDownload.h"
#include "media/image/ImageDecoder.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

class QThreadPool;

// One picture being fetched or decoded by the NetworkImageLoader, as a small job: it ends exactly once
// with `finished` (never inside the call that created it), then deletes itself. A raster picture ends
// with its decoded image, an SVG document with its checked bytes (the view rasterises it at its size).
// cancel() drops the job without a signal: its network transfer stops, a decode in progress is
// discarded.
class ImageLoad : public QObject {
    Q_OBJECT
public:
    explicit ImageLoad(QObject* parent = nullptr);
    ~ImageLoad() override;

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool succeeded() const { return m_finished && m_error.isEmpty(); }
    [[nodiscard]] const QString& errorText() const { return m_error; }
    [[nodiscard]] const QImage& image() const { return m_image; }
    [[nodiscard]] const QByteArray& svgBytes() const { return m_svgBytes; }

    void cancel();

    // For the loader.
    void setDownload(MediaDownload* download) { m_download = download; }
    void decodeOn(QThreadPool& pool, std::function<ImageDecoder::Result()> work,
                  std::function<void(const ImageDecoder::Result&)> then);
    void finishWithImage(const QImage& image);
    void finishWithSvg(const QByteArray& bytes);
    void fail(const QString& error);
    // As the three above, from the next turn of the event loop.
    void finishLaterWithImage(const QImage& image);
    void failLater(const QString& error);

signals:
    void finished();

private:
    void end();

    QPointer<MediaDownload> m_download;
    QFutureWatcher<ImageDecoder::Result>* m_watcher = nullptr;
    QImage m_image;
    QByteArray m_svgBytes;
    QString m_error;
    bool m_finished = false;
};
