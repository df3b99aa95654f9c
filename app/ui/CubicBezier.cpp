#include "ui/CubicBezier.h"

#include <cmath>

namespace {

// One coordinate of the curve at parameter t, for control values a (first) and b (second).
double coordinate(double a, double b, double t)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * t * a + 3.0 * u * t * t * b + t * t * t;
}

double slope(double a, double b, double t)
{
    const double u = 1.0 - t;
    return 3.0 * u * u * a + 6.0 * u * t * (b - a) + 3.0 * t * t * (1.0 - b);
}

} // namespace

double CubicBezier::solveForX(double x) const
{
    // Newton's method converges in a few steps for these curves; bisection catches flat slopes.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = coordinate(m_x1, m_x2, t) - x;
        if (std::abs(error) < 1e-7)
            return t;
        const double d = slope(m_x1, m_x2, t);
        if (std::abs(d) < 1e-6)
            break;
        t -= error / d;
    }
    double low = 0.0;
    double high = 1.0;
    t = x;
    for (int i = 0; i < 60 && high - low > 1e-9; ++i) {
        if (coordinate(m_x1, m_x2, t) < x)
            low = t;
        else
            high = t;
        t = (low + high) / 2.0;
    }
    return t;
}

double CubicBezier::valueAt(double progress) const
{
    if (progress <= 0.0)
        return 0.0;
    if (progress >= 1.0)
        return 1.0;
    return coordinate(m_y1, m_y2, solveForX(progress));
}
