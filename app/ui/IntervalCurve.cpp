/*
 * Eases one stretch of a timeline between two values.
 */
#include "ui/IntervalCurve.h"

#include <algorithm>

double IntervalCurve::valueAt(double timeline) const
{
    // With begin 0.2 and end 0.6, timeline 0.3 gives local 0.25.
    const double local = std::clamp((timeline - m_begin) / (m_end - m_begin), 0.0, 1.0);
    return m_from + (m_to - m_from) * m_curve.valueAt(local);
}
