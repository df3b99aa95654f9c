#pragma once

#include "player/CornerPlacement.h"
#include "player/OverlayState.h"
#include "state/VideoFitSetting.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AudioPlayerFactory;
class Clock;
class ClockOverlay;
class EmergencyOverlay;
class ImageServices;
class ScreenConfig;
class TickerBar;

// The overlay layers of the content view as its QML reads them: the background, and the parts that
// run on their own (the clock's timer, the ticker's motion, the alert's pulse and siren). Follows each
// configuration put on screen and tells the views only when something they draw changed.
class PlayerOverlays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_MOC_INCLUDE("media/image/ImageServices.h")
    Q_MOC_INCLUDE("player/ClockOverlay.h")
    Q_MOC_INCLUDE("player/EmergencyOverlay.h")
    Q_MOC_INCLUDE("player/TickerBar.h")
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QString backgroundImageUrl READ backgroundImageUrl NOTIFY changed)
    Q_PROPERTY(VideoFitMode::Value backgroundFit READ backgroundFit CONSTANT)
    Q_PROPERTY(ImageServices* images READ images CONSTANT)
    Q_PROPERTY(bool emergencyShown READ isEmergencyShown NOTIFY changed)
    Q_PROPERTY(bool clockShown READ isClockShown NOTIFY changed)
    Q_PROPERTY(bool liveBadgeShown READ isLiveBadgeShown NOTIFY changed)
    Q_PROPERTY(CornerPlacement badgePlacement READ badgePlacement NOTIFY changed)
    Q_PROPERTY(QString badgeTitle READ badgeTitle NOTIFY changed)
    Q_PROPERTY(bool tickerShown READ isTickerShown NOTIFY changed)
    Q_PROPERTY(bool tickerAtBottom READ isTickerAtBottom NOTIFY changed)
    Q_PROPERTY(ClockOverlay* clock READ clock CONSTANT)
    Q_PROPERTY(TickerBar* ticker READ ticker CONSTANT)
    Q_PROPERTY(EmergencyOverlay* emergency READ emergency CONSTANT)
public:
    struct Services {
        Clock& clock;
        // Null where there is no sound (the siren stays silent) or no picture loading (the
        // background picture is not drawn).
        AudioPlayerFactory* audio = nullptr;
        ImageServices* images = nullptr;
    };

    explicit PlayerOverlays(Services services, QObject* parent = nullptr);
    ~PlayerOverlays() override;

    void show(const ScreenConfig& config);
    // The screen closes: timers stop and the siren goes quiet.
    void stop();
    [[nodiscard]] const OverlayState& state() const { return m_state; }

    [[nodiscard]] QColor backgroundColor() const { return m_state.backgroundColor; }
    [[nodiscard]] QString backgroundImageUrl() const { return m_state.backgroundImageUrl; }
    [[nodiscard]] static VideoFitMode::Value backgroundFit() { return VideoFitMode::Cover; }
    [[nodiscard]] ImageServices* images() const { return m_images; }
    [[nodiscard]] bool isEmergencyShown() const { return m_state.emergencyShown; }
    [[nodiscard]] bool isClockShown() const { return m_state.clockShown; }
    [[nodiscard]] bool isLiveBadgeShown() const { return m_state.liveBadgeShown; }
    [[nodiscard]] CornerPlacement badgePlacement() const { return m_state.badge.placement; }
    [[nodiscard]] QString badgeTitle() const { return m_state.badge.title; }
    [[nodiscard]] bool isTickerShown() const { return m_state.tickerShown; }
    [[nodiscard]] bool isTickerAtBottom() const { return m_state.tickerAtBottom; }
    [[nodiscard]] ClockOverlay* clock() const { return m_clock; }
    [[nodiscard]] TickerBar* ticker() const { return m_ticker; }
    [[nodiscard]] EmergencyOverlay* emergency() const { return m_emergency; }

signals:
    void changed();

private:
    ImageServices* m_images;
    ClockOverlay* m_clock;
    TickerBar* m_ticker;
    EmergencyOverlay* m_emergency;
    OverlayState m_state;
    bool m_stopped = false;
};
