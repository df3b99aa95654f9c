#pragma once

#include "player/OverlayState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ScreenConfig;

// The overlay layers of the content view as its QML reads them; follows each configuration put on
// screen and tells the views only when something they draw changed.
class PlayerOverlays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QString backgroundImageUrl READ backgroundImageUrl NOTIFY changed)
    Q_PROPERTY(bool emergencyShown READ isEmergencyShown NOTIFY changed)
    Q_PROPERTY(bool clockShown READ isClockShown NOTIFY changed)
    Q_PROPERTY(bool liveBadgeShown READ isLiveBadgeShown NOTIFY changed)
    Q_PROPERTY(bool tickerShown READ isTickerShown NOTIFY changed)
    Q_PROPERTY(bool tickerAtBottom READ isTickerAtBottom NOTIFY changed)
public:
    explicit PlayerOverlays(QObject* parent = nullptr);

    void show(const ScreenConfig& config);
    [[nodiscard]] const OverlayState& state() const { return m_state; }

    [[nodiscard]] QColor backgroundColor() const { return m_state.backgroundColor; }
    [[nodiscard]] QString backgroundImageUrl() const { return m_state.backgroundImageUrl; }
    [[nodiscard]] bool isEmergencyShown() const { return m_state.emergencyShown; }
    [[nodiscard]] bool isClockShown() const { return m_state.clockShown; }
    [[nodiscard]] bool isLiveBadgeShown() const { return m_state.liveBadgeShown; }
    [[nodiscard]] bool isTickerShown() const { return m_state.tickerShown; }
    [[nodiscard]] bool isTickerAtBottom() const { return m_state.tickerAtBottom; }

signals:
    void changed();

private:
    OverlayState m_state;
};
