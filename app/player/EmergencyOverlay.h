#pragma once

#include "player/OverlayState.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AudioPlayer;
class AudioPlayerFactory;
class Clock;
class ClockTimer;
class EmergencyLayout;

// The emergency alert over the whole player. It comes with the first configuration whose alert is on
// and stays the same overlay while later ones keep it on: their texts, kind, severity and mode are
// shown at once, but the siren keeps what the first one decided (a later sound_alarm starts nothing,
// stops nothing). The first configuration without the alert removes it: the pulse stops and the siren
// is stopped and its player released.
//
// The pulse runs from 0 to 1 in 650 ms and back, endlessly; it is stepped by a timer on our clock and
// only while the full-screen alert draws it (the banner does not pulse).
class EmergencyOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player's overlays")
    Q_MOC_INCLUDE("player/EmergencyLayout.h")
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool banner READ isBanner NOTIFY alertChanged)
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY alertChanged)
    Q_PROPERTY(QString title READ title NOTIFY alertChanged)
    Q_PROPERTY(QString message READ message NOTIFY alertChanged)
    Q_PROPERTY(QString iconKey READ iconKey NOTIFY alertChanged)
    Q_PROPERTY(QColor brightColor READ brightColor NOTIFY alertChanged)
    Q_PROPERTY(QColor bannerColor READ bannerColor CONSTANT)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
    Q_PROPERTY(double pulse READ pulse NOTIFY pulseChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY pulseChanged)
    Q_PROPERTY(double iconScale READ iconScale NOTIFY pulseChanged)
    Q_PROPERTY(EmergencyLayout* layout READ layout CONSTANT)
public:
    static constexpr int kPulseHalfMs = 650;
    // Steps of the pulse: a colour that throbs needs fewer frames than text that moves.
    static constexpr int kPulseFrameMs = 33;
    static inline const QUrl kSirenSource = QUrl(QStringLiteral("qrc:/velquor/sounds/siren.mp3"));

    // The pulse at `elapsedMs` after the alert came: a triangle between 0 and 1.
    [[nodiscard]] static double pulseAt(qint64 elapsedMs);

    // `audio` may be null (a build without sound): the alert is shown all the same.
    EmergencyOverlay(Clock& clock, AudioPlayerFactory* audio, QObject* parent = nullptr);
    ~EmergencyOverlay() override;

    // Follows the overlays of each configuration put on screen.
    void show(const OverlayState& state);
    // The screen is going away: as if the alert had ended.
    void stop();

    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isBanner() const { return m_alert.banner; }
    // The full-screen alert's title, between two siren signs; the banner shows the title alone.
    [[nodiscard]] QString titleLine() const;
    [[nodiscard]] const QString& title() const { return m_alert.title; }
    [[nodiscard]] const QString& message() const { return m_alert.message; }
    [[nodiscard]] QString iconKey() const;
    [[nodiscard]] QColor brightColor() const { return m_alert.brightColor; }
    [[nodiscard]] static QColor bannerColor();
    [[nodiscard]] static QString footerText();
    [[nodiscard]] double pulse() const { return m_pulse; }
    [[nodiscard]] QColor backgroundColor() const;
    // The icon breathes with the background: 1 + 0.1 × pulse.
    [[nodiscard]] double iconScale() const { return 1.0 + 0.1 * m_pulse; }
    [[nodiscard]] EmergencyLayout* layout() const { return m_layout; }

    [[nodiscard]] bool isPulsing() const;
    [[nodiscard]] bool hasSiren() const { return m_siren != nullptr; }

signals:
    void activeChanged();
    void alertChanged();
    void pulseChanged();

private:
    void activate(const OverlayState::Emergency& alert);
    void deactivate();
    void startSiren();
    void updatePulseTimer();
    void stepPulse();

    Clock& m_clock;
    AudioPlayerFactory* m_audio;
    ClockTimer* m_pulseTimer;
    EmergencyLayout* m_layout;
    bool m_active = false;
    OverlayState::Emergency m_alert;
    qint64 m_startMs = 0;
    double m_pulse = 0;
    std::unique_ptr<AudioPlayer> m_siren;
};
