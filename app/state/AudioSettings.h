#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class PreferenceStore;

// Volume and mute of every player in the process. Setting the volume to zero mutes; any other volume
// unmutes.
class AudioSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created at start-up")
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY mutedChanged)
    Q_PROPERTY(double effectiveVolume READ effectiveVolume NOTIFY effectiveVolumeChanged)
public:
    explicit AudioSettings(PreferenceStore& preferences, QObject* parent = nullptr);

    [[nodiscard]] double volume() const { return m_volume; }
    [[nodiscard]] bool isMuted() const { return m_muted; }
    [[nodiscard]] double effectiveVolume() const { return m_muted ? 0.0 : m_volume; }

    void load();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setMuted(bool muted);
    Q_INVOKABLE void toggleMute();

signals:
    void volumeChanged(double volume);
    void mutedChanged(bool muted);
    void effectiveVolumeChanged();

private:
    void apply(double volume, bool muted);

    PreferenceStore& m_preferences;
    double m_volume = 1.0;
    bool m_muted = false;
};
