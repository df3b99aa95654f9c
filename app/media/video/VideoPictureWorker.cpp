#include "media/video/VideoPictureWorker.h"

#include "media/video/VideoFrameImage.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <algorithm>
#include <optional>

namespace {
Q_GLOBAL_STATIC(QThreadPool, g_pool)
}

// Shared by the worker and the task that converts for it, which may outlive it by one picture.
struct VideoPictureWorker::State {
    mutable QMutex mutex;
    mutable QWaitCondition idle;
    std::optional<Request> waiting;
    quint64 waitingNumber = 0;
    bool running = false;
    // Null once the worker is gone.
    VideoPictureWorker* owner = nullptr;
    // Used by the running task only.
    VideoFrameImage converter;
};

QThreadPool& VideoPictureWorker::pool()
{
    QThreadPool* pool = g_pool();
    static const bool configured = [pool] {
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kMostThreads));
        pool->setObjectName(QStringLiteral("VideoPictures"));
        return true;
    }();
    (void)configured;
    return *pool;
}

VideoPictureWorker::VideoPictureWorker(QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->owner = this;
}

VideoPictureWorker::~VideoPictureWorker()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->owner = nullptr;
    m_state->waiting.reset();
}

void VideoPictureWorker::submit(Request request)
{
    const quint64 number = ++m_submitted;
    QMutexLocker lock(&m_state->mutex);
    m_state->waiting = std::move(request);
    m_state->waitingNumber = number;
    if (m_state->running)
        return;
    m_state->running = true;
    lock.unlock();
    std::shared_ptr<State> state = m_state;
    pool().start([state] {
        for (;;) {
            QMutexLocker taking(&state->mutex);
            if (!state->waiting || !state->owner) {
                state->waiting.reset();
                state->running = false;
                state->idle.wakeAll();
                return;
            }
            Request next = std::move(*state->waiting);
            const quint64 taken = state->waitingNumber;
            state->waiting.reset();
            taking.unlock();

            const VideoPicture picture =
                next.frame.isValid()
                    ? state->converter.picture(next.frame, next.source, next.size)
                    : VideoPicture::ofImage(VideoFrameImage::scaled(next.image, next.source, next.size));
            // The decoder's buffer goes back before the picture travels.
            next.frame = QVideoFrame();
            next.image = QImage();

            QMutexLocker handing(&state->mutex);
            if (state->owner && !picture.isNull()) {
                VideoPictureWorker* owner = state->owner;
                // Delivered on the owner's thread; dropped there if it went away or was cancelled since.
                QMetaObject::invokeMethod(
                    owner,
                    [owner, picture, target = next.target, taken] {
                        if (taken > owner->m_cancelledUpTo)
                            emit owner->pictureReady(picture, target);
                    },
                    Qt::QueuedConnection);
            }
        }
    });
}

void VideoPictureWorker::cancel()
{
    m_cancelledUpTo = m_submitted;
    QMutexLocker lock(&m_state->mutex);
    m_state->waiting.reset();
}

bool VideoPictureWorker::waitUntilIdle(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_state->mutex);
    while (m_state->running || m_state->waiting) {
        if (!m_state->idle.wait(&m_state->mutex, deadline))
            return false;
    }
    return true;
}
