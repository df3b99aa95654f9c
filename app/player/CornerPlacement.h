#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ScreenConfig;

// Where a corner overlay (the clock, the live badge) sits: the corner named by its position text,
// 20 points in from the physical left or right edge, and 20 points from the top or bottom edge, or
// clear of the ticker bar when the ticker runs with text on that edge. Two overlays named for the
// same corner overlap.
class CornerPlacement {
    Q_GADGET
    QML_VALUE_TYPE(cornerPlacement)
    Q_PROPERTY(bool atBottom MEMBER m_atBottom CONSTANT)
    Q_PROPERTY(bool atRight MEMBER m_atRight CONSTANT)
    Q_PROPERTY(double edgeDistance MEMBER m_edgeDistance CONSTANT)
    Q_PROPERTY(double sideDistance MEMBER m_sideDistance CONSTANT)
public:
    static constexpr double kMargin = 20;
    // Added to the ticker's font size: the bar (24 + font size) and 12 points of air.
    static constexpr double kTickerClearance = 36;

    CornerPlacement() = default;
    CornerPlacement(bool atBottom, bool atRight, double edgeDistance);

    // `position` as the server wrote it ("top_left", "BOTTOM_RIGHT ", ...): it names the bottom edge
    // when it starts with "bottom" and the right edge when it ends with "right", after trimming and
    // in any letter case; anything else is the top or the left.
    [[nodiscard]] static CornerPlacement of(const QString& position, const ScreenConfig& config);

    [[nodiscard]] bool atBottom() const { return m_atBottom; }
    [[nodiscard]] bool atRight() const { return m_atRight; }
    // From the top edge, or from the bottom edge when atBottom.
    [[nodiscard]] double edgeDistance() const { return m_edgeDistance; }
    // From the left edge, or from the right edge when atRight.
    [[nodiscard]] double sideDistance() const { return m_sideDistance; }

    bool operator==(const CornerPlacement& other) const = default;

private:
    bool m_atBottom = false;
    bool m_atRight = false;
    double m_edgeDistance = kMargin;
    double m_sideDistance = kMargin;
};
