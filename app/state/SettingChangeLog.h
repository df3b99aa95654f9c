#pragma once

#include <QObject>

class AudioSettings;
class Clock;
class ClockTimer;
class VideoFitSetting;

// One info line per setting a technician changes (sound, video fit), so the journal tells what was
// touched and when. A volume slider moves in many small steps: its line waits until it has rested.
// Listens only once armed, so loading the stored values at start writes nothing.
class SettingChangeLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kVolumeRestMs = 1500;

    SettingChangeLog(AudioSettings& audio, VideoFitSetting& videoFit, Clock& clock,
                     QObject* parent = nullptr);

    void arm();

private:
    AudioSettings& m_audio;
    VideoFitSetting& m_videoFit;
    ClockTimer* m_volumeRest;
    bool m_armed = false;
};
