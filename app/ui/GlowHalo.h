#pragma once

// A blurred, spread shadow around a circle, drawn as a radial gradient of `radius`: full strength up to
// `solidStop`, half at `halfStop` (the spread edge), gone at the rim.
struct GlowHalo {
    double radius = 0;
    double solidStop = 0;
    double halfStop = 0;

    [[nodiscard]] static GlowHalo around(double circleRadius, double blur, double spread);
};
