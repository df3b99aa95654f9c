#pragma once

#include "platform/AudioPlayer.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;

// An AudioPlayer on QtMultimedia. The backend's player and output exist only while a sound plays, so a
// stopped siren holds no pipeline and no sound device. Log tag "[Audio]".
class MultimediaAudioPlayer : public QObject, public AudioPlayer {
    Q_OBJECT
public:
    explicit MultimediaAudioPlayer(QObject* parent = nullptr);
    ~MultimediaAudioPlayer() override;

    void playLooping(const QUrl& source, double volume) override;
    void setVolume(double volume) override;
    void stop() override;
    [[nodiscard]] bool isPlaying() const override;

    [[nodiscard]] double volume() const { return m_volume; }
    // Whether a backend player exists: false once stopped.
    [[nodiscard]] bool holdsPlayer() const { return m_player != nullptr; }

private:
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    double m_volume = 1.0;
};
