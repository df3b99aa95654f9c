#pragma once

#include "media/video/VideoPicture.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QVideoFrame>
#include <memory>

class QThreadPool;

// Makes the pictures of one video output away from the UI thread: each frame handed in is scaled
// (VideoFrameImage) to the size it is drawn at on a thread of a small pool shared by every output,
// and the picture comes back on the UI thread with pictureReady, so that thread only hands it to the
// scene graph. One picture is made at a time for an output; a frame handed in meanwhile waits, and a
// newer one takes its place (the latest wins, as a screen can only show that one).
class VideoPictureWorker : public QObject {
    Q_OBJECT
public:
    struct Request {
        // The frame, or a picture already made from it (formats only Qt converts, on the UI thread).
        QVideoFrame frame;
        QImage image;
        // The part of it drawn, in its pixels, and the size of the picture, in device pixels.
        QRectF source;
        QSize size;
        // Where the picture goes, in the output's coordinates: handed back with it.
        QRectF target;
    };

    // Threads converting at once, for all outputs together.
    static constexpr int kMostThreads = 4;

    explicit VideoPictureWorker(QObject* parent = nullptr);
    ~VideoPictureWorker() override;

    void submit(Request request);
    // Forgets the request waiting and the one under way: neither is reported.
    void cancel();
    // Until nothing waits or runs for this output (tests); false on time-out.
    bool waitUntilIdle(int timeoutMs) const;

    [[nodiscard]] static QThreadPool& pool();

signals:
    void pictureReady(const VideoPicture& picture, const QRectF& target);

private:
    struct State;
    std::shared_ptr<State> m_state;
    // Numbers of the requests: a picture of a request before the last cancel is dropped.
    quint64 m_submitted = 0;
    quint64 m_cancelledUpTo = 0;
};
