#pragma once

#include "ui/CubicBezier.h"

// A value driven by part of a timeline: it holds `from` until `begin`, eases to `to` along `curve`
// until `end` and holds `to` afterwards. begin and end are fractions of the timeline.
class IntervalCurve {
public:
    constexpr IntervalCurve(double from, double to, double begin, double end, CubicBezier curve)
        : m_from(from)
        , m_to(to)
        , m_begin(begin)
        , m_end(end)
        , m_curve(curve)
    {
    }

    [[nodiscard]] double valueAt(double timeline) const;

private:
    double m_from;
    double m_to;
    double m_begin;
    double m_end;
    CubicBezier m_curve;
};
