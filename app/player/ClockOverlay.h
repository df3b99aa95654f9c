#pragma once

#include "player/CornerPlacement.h"
#include "player/OverlayState.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;

// The clock overlay's texts and its one timer. While shown, the texts are taken from the current local
// time and the timer is armed for just past the next turn of the second, so every second is shown
// once: none skipped, none repeated, whatever the timer's jitter.
class ClockOverlay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player's overlays")
    Q_PROPERTY(QString timeText READ timeText NOTIFY textChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY textChanged)
    Q_PROPERTY(bool showsDate READ showsDate NOTIFY styleChanged)
    Q_PROPERTY(QColor color READ color NOTIFY styleChanged)
    Q_PROPERTY(CornerPlacement placement READ placement NOTIFY styleChanged)
public:
    // How far past the turn of the second the timer fires: a timer never fires early, but the wall
    // clock and the timer's clock are not the same clock.
    static constexpr int kPastTheSecondMs = 5;

    explicit ClockOverlay(Clock& clock, QObject* parent = nullptr);
    ~ClockOverlay() override;

    void setStyle(const OverlayState::Clock& style);
    // Showing takes the time at once and starts the timer; hiding stops it.
    void setShown(bool shown);
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] bool isTicking() const;

    [[nodiscard]] const QString& timeText() const { return m_timeText; }
    [[nodiscard]] const QString& dateText() const { return m_dateText; }
    [[nodiscard]] bool showsDate() const { return m_style.showsDate; }
    [[nodiscard]] QColor color() const { return m_style.color; }
    [[nodiscard]] CornerPlacement placement() const { return m_style.placement; }

signals:
    void textChanged();
    void styleChanged();

private:
    void tick();
    void updateTexts();

    Clock& m_clock;
    ClockTimer* m_timer;
    OverlayState::Clock m_style;
    bool m_shown = false;
    QString m_timeText;
    QString m_dateText;
};
