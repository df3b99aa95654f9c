#pragma once

#include <QColor>
#include <QString>

class ScreenConfig;

// Which layers of the content view are drawn over and under the playlist, and how: a value computed
// from the configuration alone. During an emergency only the background and the alert are drawn.
struct OverlayState {
    QColor backgroundColor = kDefaultBackground;
    QString backgroundImageUrl;
    bool emergencyShown = false;
    bool clockShown = false;
    bool liveBadgeShown = false;
    bool tickerShown = false;
    bool tickerAtBottom = false;
    // How far the watermark stands above the bottom edge, to clear a ticker there.
    double watermarkLift = 0;

    static inline const QColor kDefaultBackground{15, 23, 42};

    [[nodiscard]] static OverlayState of(const ScreenConfig& config);
    bool operator==(const OverlayState& other) const = default;
};
