#pragma once

#include <QRect>
#include <QtGlobal>
#include <cstdint>

class QVideoFrameFormat;

// A 4:2:0 picture's planes (I420, YV12 or NV12), read only, with the colour matrix they were made
// with. Converts any part of itself to RGB32 pixels on the CPU: integer arithmetic the compiler turns
// into vector code, and AVX2 where the processor has it (a 1080p picture in under a millisecond).
struct YuvPlanes {
    // Fixed-point (x256) YCbCr to RGB factors: luma gain and offset, Cr to red, Cb to green, Cr to
    // green, Cb to blue.
    struct Coefficients {
        int luma = 298;
        int lumaOffset = 16;
        int crToRed = 459;
        int cbToGreen = 55;
        int crToGreen = 136;
        int cbToBlue = 541;
    };
    // BT.601 or BT.709, limited or full range, as the frame says; one that does not say is taken as
    // BT.709 (HD) unless it is SD sized.
    [[nodiscard]] static Coefficients coefficientsFor(const QVideoFrameFormat& format);

    const std::uint8_t* luma = nullptr;
    int lumaStride = 0;
    const std::uint8_t* cb = nullptr;
    const std::uint8_t* cr = nullptr;
    int chromaStride = 0;
    // 1 for planar chroma, 2 for interleaved (NV12: Cb and Cr pointing one byte apart).
    int chromaStep = 1;
    int width = 0;
    int height = 0;
    Coefficients coefficients;

    // Writes the part `source` of the picture (clipped to it) as 0xffRRGGBB pixels from `out` on, rows
    // `bytesPerLine` apart.
    void convertInto(const QRect& source, std::uint8_t* out, qsizetype bytesPerLine) const;
};
