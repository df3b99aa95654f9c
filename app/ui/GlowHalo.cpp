#include "ui/GlowHalo.h"

#include <algorithm>

GlowHalo GlowHalo::around(double circleRadius, double blur, double spread)
{
    // A blur of radius b fades over about b around the spread circle's edge.
    const double edge = circleRadius + spread;
    GlowHalo halo;
    halo.radius = edge + blur;
    halo.solidStop = std::max(0.0, edge - blur / 2.0) / halo.radius;
    halo.halfStop = edge / halo.radius;
    return halo;
}
