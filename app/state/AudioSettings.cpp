#include "state/AudioSettings.h"

#include "platform/PreferenceStore.h"
#include "state/PreferenceKeys.h"

#include <algorithm>

AudioSettings::AudioSettings(PreferenceStore& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

void AudioSettings::load()
{
    const auto storedVolume = m_preferences.value(PreferenceKeys::volumeLevel);
    const auto storedMuted = m_preferences.value(PreferenceKeys::isMuted);
    double volume = 1.0;
    bool muted = false;
    // A value of the wrong type ends the load with both defaults.
    if (storedVolume) {
        const int type = storedVolume->typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
            return;
        volume = storedVolume->toDouble();
    }
    if (storedMuted) {
        if (storedMuted->typeId() != QMetaType::Bool)
            return;
        muted = storedMuted->toBool();
    }
    apply(std::clamp(volume, 0.0, 1.0), muted);
}

void AudioSettings::setVolume(double volume)
{
    const double clamped = std::clamp(volume, 0.0, 1.0);
    bool muted = m_muted;
    if (clamped == 0.0)
        muted = true;
    else if (muted)
        muted = false;
    apply(clamped, muted);
    m_preferences.setValue(PreferenceKeys::volumeLevel, clamped);
    m_preferences.setValue(PreferenceKeys::isMuted, muted);
}

void AudioSettings::setMuted(bool muted)
{
    apply(m_volume, muted);
    m_preferences.setValue(PreferenceKeys::isMuted, muted);
}

void AudioSettings::toggleMute()
{
    setMuted(!m_muted);
}

void AudioSettings::apply(double volume, bool muted)
{
    const double before = effectiveVolume();
    if (volume != m_volume) {
        m_volume = volume;
        emit volumeChanged(m_volume);
    }
    if (muted != m_muted) {
        m_muted = muted;
        emit mutedChanged(m_muted);
    }
    if (effectiveVolume() != before)
        emit effectiveVolumeChanged();
}
