/*
 * Turns change signals from the sound and video fit settings into log lines, once arm() has been
 * called. Mute and fit changes are logged at once, while a volume change only starts the rest
 * timer, whose timeout writes the line.
 */
#include "state/SettingChangeLog.h"

#include "foundation/Log.h"
#include "platform/ClockTimer.h"
#include "state/AudioSettings.h"
#include "state/VideoFitSetting.h"

#include <cmath>

namespace {
constexpr auto kTag = u"Settings";
}

SettingChangeLog::SettingChangeLog(AudioSettings& audio, VideoFitSetting& videoFit, Clock& clock,
                                   QObject* parent)
    : QObject(parent)
    , m_audio(audio)
    , m_videoFit(videoFit)
    , m_volumeRest(new ClockTimer(clock, this))
{
    m_volumeRest->setSingleShot(true);
    m_volumeRest->setInterval(kVolumeRestMs);
    // The level is read when the timer fires, so a drag logs only where it ended. No armed check
    // is needed: only an armed volume change starts the timer.
    connect(m_volumeRest, &ClockTimer::timeout, this, [this] {
        Log::write(
            kTag, QStringLiteral("Setting changed: volume %1%").arg(int(std::floor(m_audio.volume() * 100))));
    });
    connect(&audio, &AudioSettings::volumeChanged, this, [this] {
        if (m_armed)
            m_volumeRest->start();
    });
    connect(&audio, &AudioSettings::mutedChanged, this, [this](bool muted) {
        if (m_armed)
            Log::write(kTag, muted ? QStringLiteral("Setting changed: sound muted")
                                   : QStringLiteral("Setting changed: sound on"));
    });
    connect(&videoFit, &VideoFitSetting::modeChanged, this, [this](VideoFitMode::Value mode) {
        if (m_armed)
            Log::write(kTag, QStringLiteral("Setting changed: video fit ") + VideoFitMode::storedText(mode));
    });
}

void SettingChangeLog::arm()
{
    m_armed = true;
}
