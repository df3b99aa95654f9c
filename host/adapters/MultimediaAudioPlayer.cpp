#include "adapters/MultimediaAudioPlayer.h"

#include "foundation/Log.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <algorithm>

MultimediaAudioPlayer::MultimediaAudioPlayer(QObject* parent)
    : QObject(parent)
{
}

MultimediaAudioPlayer::~MultimediaAudioPlayer()
{
    stop();
}

void MultimediaAudioPlayer::playLooping(const QUrl& source, double volume)
{
    stop();
    m_volume = std::clamp(volume, 0.0, 1.0);
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_output->setVolume(float(m_volume));
    m_player->setAudioOutput(m_output);
    m_player->setLoops(QMediaPlayer::Infinite);
    const QString where = source.toString();
    // The caller does not hear of failures; the log says why a sound stayed silent, once per sound,
    // and a broken sound lets go of the device at once.
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this, where](QMediaPlayer::Error, const QString& text) {
                Log::warning(u"Audio", QStringLiteral("cannot play ") + where + QStringLiteral(": ") + text);
                stop();
            });
    m_player->setSource(source);
    m_player->play();
}

void MultimediaAudioPlayer::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_output)
        m_output->setVolume(float(m_volume));
}

void MultimediaAudioPlayer::stop()
{
    if (!m_player)
        return;
    disconnect(m_player, nullptr, this, nullptr);
    m_player->stop();
    m_player->setSource(QUrl());
    // Deleted later: the backend may still be delivering a signal of this player.
    m_player->deleteLater();
    m_output->deleteLater();
    m_player = nullptr;
    m_output = nullptr;
}

bool MultimediaAudioPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}
