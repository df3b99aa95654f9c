#pragma once

#include "player/CornerPlacement.h"
#include "player/EmergencyStyle.h"

#include <QColor>
#include <QString>

class ScreenConfig;

// Which layers of the content view are drawn over and under the playlist, and how: a value computed
// from the configuration alone. During an emergency only the background and the alert are drawn; the
// clock, badge and ticker keep their values, so they come back unchanged when the alert ends.
struct OverlayState {
    struct Clock {
        CornerPlacement placement;
        // Exactly "24h"; every other format shows hours 01..12 with AM/PM.
        bool twentyFourHour = true;
        QColor color = Qt::white;
        bool showsDate = true;
        bool operator==(const Clock& other) const = default;
    };
    struct Badge {
        CornerPlacement placement;
        // The live indicator's title trimmed, or "مباشر" when that leaves nothing.
        QString title;
        bool operator==(const Badge& other) const = default;
    };
    struct Ticker {
        // As the server wrote it: blanks at its ends are part of the scrolling text.
        QString text;
        // A text of blanks only draws no bar and takes no room.
        bool hasText = false;
        double fontSize = 22;
        double barHeight = 46;
        QColor backgroundColor = kDefaultTickerBackground;
        QColor textColor = Qt::white;
        // The time, in seconds, a point of text takes to cross the screen; 20 when not above 0.
        qint64 crossingSeconds = 20;
        bool movesRight = true;
        bool operator==(const Ticker& other) const = default;
    };
    struct Emergency {
        QString title;
        QString message;
        bool banner = false;
        QColor brightColor;
        QColor darkColor;
        EmergencyStyle::Icon icon = EmergencyStyle::Icon::Warning;
        // Whether the alert asked for the siren; only the first configuration of an alert decides it.
        bool soundAlarm = false;
        bool operator==(const Emergency& other) const = default;
    };

    QColor backgroundColor = kDefaultBackground;
    QString backgroundImageUrl;
    bool emergencyShown = false;
    bool clockShown = false;
    bool liveBadgeShown = false;
    bool tickerShown = false;
    bool tickerAtBottom = false;
    // How far the watermark stands above the bottom edge, to clear a ticker there.
    double watermarkLift = 0;
    Clock clock;
    Badge badge;
    Ticker ticker;
    // Meaningful while emergencyShown.
    Emergency emergency;

    static inline const QColor kDefaultBackground{15, 23, 42};
    static inline const QColor kDefaultTickerBackground{185, 28, 28};
    static inline const QString kDefaultBadgeTitle = QStringLiteral("مباشر");
    // The bar is this much taller than its text's font size.
    static constexpr double kTickerBarPadding = 24;

    [[nodiscard]] static OverlayState of(const ScreenConfig& config);
    bool operator==(const OverlayState& other) const = default;
};
