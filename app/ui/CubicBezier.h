#pragma once

// An easing curve given by the two inner control points of a cubic Bézier from (0, 0) to (1, 1), as
// animation tools describe them. valueAt() maps a progress in 0..1 to the eased value, which may leave
// 0..1 for overshooting curves.
class CubicBezier {
public:
    constexpr CubicBezier(double x1, double y1, double x2, double y2)
        : m_x1(x1)
        , m_y1(y1)
        , m_x2(x2)
        , m_y2(y2)
    {
    }

    [[nodiscard]] double valueAt(double progress) const;

    [[nodiscard]] static constexpr CubicBezier linear() { return {0.0, 0.0, 1.0, 1.0}; }
    [[nodiscard]] static constexpr CubicBezier easeOut() { return {0.0, 0.0, 0.58, 1.0}; }
    [[nodiscard]] static constexpr CubicBezier easeInOut() { return {0.42, 0.0, 0.58, 1.0}; }
    // Overshoots past the end value before settling.
    [[nodiscard]] static constexpr CubicBezier easeOutBack() { return {0.175, 0.885, 0.32, 1.275}; }
    [[nodiscard]] static constexpr CubicBezier easeOutCubic() { return {0.215, 0.61, 0.355, 1.0}; }
    [[nodiscard]] static constexpr CubicBezier easeInOutCubic() { return {0.645, 0.045, 0.355, 1.0}; }

private:
    [[nodiscard]] double solveForX(double x) const;

    double m_x1;
    double m_y1;
    double m_x2;
    double m_y2;
};
