#include "media/video/MediaVideoPlayer.h"

#include "platform/ClockTimer.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QVideoSink>
#include <algorithm>

MediaVideoPlayer::MediaVideoPlayer(QUrl source, Clock& clock, QObject* parent)
    : VideoPlayer(parent)
    , m_source(std::move(source))
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_sink(new QVideoSink(this))
    , m_timeout(new ClockTimer(clock, this))
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_sink);
    m_timeout->setSingleShot(true);
    connect(m_timeout, &ClockTimer::timeout, this, [this] {
        finishInitialize(
            QStringLiteral("the video did not open within %1 s").arg(kInitializeTimeoutMs / 1000));
    });
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &MediaVideoPlayer::onFrame);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (!m_initializing)
            return;
        // Only a prerolled pipeline is open. Over HTTP the backend says BufferedMedia as soon as its
        // download buffer holds the whole body, which for a short one is before the demuxer has looked
        // at it: a text page would pass for an open video and its error would come too late to be heard.
        if (status == QMediaPlayer::LoadedMedia)
            finishInitialize({});
        else if (status == QMediaPlayer::InvalidMedia)
            finishInitialize(m_player->errorString().isEmpty() ? QStringLiteral("not a playable video")
                                                               : m_player->errorString());
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error == QMediaPlayer::NoError)
                    return;
                const QString reason =
                    text.isEmpty() ? QStringLiteral("playback error %1").arg(int(error)) : text;
                if (m_initializing)
                    finishInitialize(reason);
                else if (m_initialized)
                    emit playbackFailed(reason);
            });
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::stateChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::stateChanged);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::stateChanged);
}

MediaVideoPlayer::~MediaVideoPlayer() = default;

void MediaVideoPlayer::initialize()
{
    if (m_initializing || m_initialized || isReleased())
        return;
    m_initializing = true;
    m_timeout->start(kInitializeTimeoutMs);
    m_player->setSource(m_source);
    // Paused, the backend prerolls the first picture, which is what a prepared player shows.
    m_player->pause();
}

void MediaVideoPlayer::finishInitialize(const QString& error)
{
    if (!m_initializing)
        return;
    m_initializing = false;
    m_timeout->stop();
    m_initialized = error.isEmpty();
    if (m_initialized && m_naturalSize.isEmpty()) {
        const QSize reported = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
        if (reported.width() > 0 && reported.height() > 0)
            m_naturalSize = reported;
    }
    // Heard from the event loop, as the interface promises, even when the backend answered at once.
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (!isReleased())
                emit initializeFinished(error);
        },
        Qt::QueuedConnection);
}

qint64 MediaVideoPlayer::durationMs() const
{
    return m_player->duration();
}

qint64 MediaVideoPlayer::positionMs() const
{
    return m_player->position();
}

bool MediaVideoPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

double MediaVideoPlayer::volume() const
{
    return static_cast<double>(m_audio->volume());
}

void MediaVideoPlayer::setLooping(bool looping)
{
    m_looping = looping;
    m_player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
}

void MediaVideoPlayer::setVolume(double volume)
{
    m_audio->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void MediaVideoPlayer::seekTo(qint64 positionMs)
{
    if (!isReleased())
        m_player->setPosition(positionMs);
}

void MediaVideoPlayer::setPlaybackRate(double rate)
{
    if (!isReleased() && rate > 0 && m_player->playbackRate() != rate)
        m_player->setPlaybackRate(rate);
}

void MediaVideoPlayer::play()
{
    if (!isReleased())
        m_player->play();
}

void MediaVideoPlayer::pause()
{
    if (!isReleased())
        m_player->pause();
}

void MediaVideoPlayer::setOutput(QVideoSink* sink)
{
    if (m_output == sink)
        return;
    m_output = sink;
    if (m_output && m_lastFrame.isValid())
        m_output->setVideoFrame(m_lastFrame);
}

void MediaVideoPlayer::onFrame(const QVideoFrame& frame)
{
    // The backend clears the sink when it stops; the view keeps its last picture instead of a black one.
    if (!frame.isValid())
        return;
    m_lastFrame = frame;
    if (m_output)
        m_output->setVideoFrame(frame);
    if (frame.size() != m_naturalSize && frame.size().width() > 0 && frame.size().height() > 0) {
        m_naturalSize = frame.size();
        emit stateChanged();
    }
}

void MediaVideoPlayer::shutDown()
{
    m_initializing = false;
    m_timeout->stop();
    m_output = nullptr;
    m_lastFrame = QVideoFrame();
    disconnect(m_sink, nullptr, this, nullptr);
    disconnect(m_player, nullptr, this, nullptr);
    m_player->stop();
    m_player->setSource(QUrl());
}
