#include "media/video/YuvPlanes.h"

#include <QVideoFrameFormat>
#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

YuvPlanes::Coefficients YuvPlanes::coefficientsFor(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const bool bt601 =
        format.colorSpace() == QVideoFrameFormat::ColorSpace_BT601 ||
        (format.colorSpace() == QVideoFrameFormat::ColorSpace_Undefined && format.frameHeight() < 720);
    if (bt601)
        return full ? Coefficients{256, 0, 359, 88, 183, 454} : Coefficients{298, 16, 409, 100, 208, 516};
    return full ? Coefficients{256, 0, 403, 48, 120, 475} : Coefficients{298, 16, 459, 55, 136, 541};
}

namespace {
inline std::uint32_t channel(int v)
{
    return static_cast<std::uint32_t>(std::min(std::max(v >> 8, 0), 255));
}

inline std::uint32_t pixel(int y, int red, int green, int blue)
{
    return 0xff000000u | (channel(y + red) << 16) | (channel(y + green) << 8) | channel(y + blue);
}

// Rows of luma with their chroma, two pixels per chroma sample. Plain integer arithmetic over a pair
// of pixels, which the compiler turns into vector code (the file is built with -O3): a 1080p picture
// in a few milliseconds.
template <int chromaStep> void convertRows(const YuvPlanes& p, std::uint8_t* bits, qsizetype bytesPerLine)
{
    const YuvPlanes::Coefficients& c = p.coefficients;
    const int pairs = p.width / 2;
    for (int row = 0; row < p.height; ++row) {
        const std::uint8_t* yLine = p.luma + row * p.lumaStride;
        const std::uint8_t* cbLine = p.cb + (row / 2) * p.chromaStride;
        const std::uint8_t* crLine = p.cr + (row / 2) * p.chromaStride;
        auto* out = reinterpret_cast<std::uint32_t*>(bits + row * bytesPerLine);
        for (int i = 0; i < pairs; ++i) {
            const int d = cbLine[i * chromaStep] - 128;
            const int e = crLine[i * chromaStep] - 128;
            const int red = c.crToRed * e;
            const int green = -c.cbToGreen * d - c.crToGreen * e;
            const int blue = c.cbToBlue * d;
            const int y0 = c.luma * (yLine[2 * i] - c.lumaOffset) + 128;
            const int y1 = c.luma * (yLine[2 * i + 1] - c.lumaOffset) + 128;
            out[2 * i] = pixel(y0, red, green, blue);
            out[2 * i + 1] = pixel(y1, red, green, blue);
        }
        if (p.width % 2) {
            const int d = cbLine[pairs * chromaStep] - 128;
            const int e = crLine[pairs * chromaStep] - 128;
            const int y = c.luma * (yLine[p.width - 1] - c.lumaOffset) + 128;
            out[p.width - 1] = pixel(y, c.crToRed * e, -c.cbToGreen * d - c.crToGreen * e, c.cbToBlue * d);
        }
    }
}

#if defined(__x86_64__)
#define VELQUOR_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Sixteen pixels of luma, as 16-bit lanes with six fractional bits and the rounding added. Limited
// range: (Y - 16) x 74.5, as (Y - 16) x 74 plus half of it (Y below 16 gives less than black, as in
// the plain code); full range: Y x 64.
VELQUOR_AVX2 __m256i lumaTerms(__m128i bytes, __m256i offset, __m256i factor, bool limited)
{
    const __m256i y = _mm256_sub_epi16(_mm256_cvtepu8_epi16(bytes), offset);
    const __m256i scaled = _mm256_mullo_epi16(y, factor);
    return _mm256_add_epi16(limited ? _mm256_add_epi16(scaled, _mm256_srai_epi16(y, 1)) : scaled,
                            _mm256_set1_epi16(32));
}

// Sixteen chroma terms, one per pixel pair, spread to pixels 0-15 and 16-31.
VELQUOR_AVX2 void spread(__m256i terms, __m256i& first, __m256i& second)
{
    const __m256i low = _mm256_unpacklo_epi16(terms, terms);
    const __m256i high = _mm256_unpackhi_epi16(terms, terms);
    first = _mm256_permute2x128_si256(low, high, 0x20);
    second = _mm256_permute2x128_si256(low, high, 0x31);
}

VELQUOR_AVX2 __m256i channelBytes(__m256i low, __m256i high)
{
    return _mm256_packus_epi16(_mm256_srai_epi16(low, 6), _mm256_srai_epi16(high, 6));
}

// 32 pixels as 0xffRRGGBB. packus leaves pixels 0-7, 16-23 | 8-15, 24-31 in each channel's register;
// the interleaving below puts them back in order.
VELQUOR_AVX2 void storePixels(std::uint32_t* out, __m256i blue, __m256i green, __m256i red)
{
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xff));
    const __m256i bgLow = _mm256_unpacklo_epi8(blue, green);
    const __m256i bgHigh = _mm256_unpackhi_epi8(blue, green);
    const __m256i raLow = _mm256_unpacklo_epi8(red, opaque);
    const __m256i raHigh = _mm256_unpackhi_epi8(red, opaque);
    const __m256i q0 = _mm256_unpacklo_epi16(bgLow, raLow);
    const __m256i q1 = _mm256_unpackhi_epi16(bgLow, raLow);
    const __m256i q2 = _mm256_unpacklo_epi16(bgHigh, raHigh);
    const __m256i q3 = _mm256_unpackhi_epi16(bgHigh, raHigh);
    auto* target = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(target, _mm256_permute2x128_si256(q0, q1, 0x20));
    _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(q0, q1, 0x31));
    _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(q2, q3, 0x20));
    _mm256_storeu_si256(target + 3, _mm256_permute2x128_si256(q2, q3, 0x31));
}

// The same conversion with AVX2, 32 pixels of two rows at a time, which share their chroma: six-bit
// fixed point in 16-bit lanes, saturating, so a 1080p picture takes well under a millisecond. The
// factors are the ones above divided by four; the pixels at the end of a row that do not fill 32 go
// through the plain code.
template <int chromaStep>
__attribute__((target("avx2"))) void convertRowsAvx2(const YuvPlanes& p, std::uint8_t* bits,
                                                     qsizetype bytesPerLine)
{
    const YuvPlanes::Coefficients& c = p.coefficients;
    const auto factor = [](int value) { return static_cast<short>((value + 2) / 4); };
    const __m256i crToRed = _mm256_set1_epi16(factor(c.crToRed));
    const __m256i cbToGreen = _mm256_set1_epi16(factor(c.cbToGreen));
    const __m256i crToGreen = _mm256_set1_epi16(factor(c.crToGreen));
    const __m256i cbToBlue = _mm256_set1_epi16(factor(c.cbToBlue));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i lowBytes = _mm256_set1_epi16(0x00ff);
    const __m256i lumaOffset = _mm256_set1_epi16(static_cast<short>(c.lumaOffset));
    const bool limited = c.lumaOffset != 0;
    const __m256i lumaFactor = _mm256_set1_epi16(limited ? 74 : 64);
    const int blocks = p.width / 32;

    for (int row = 0; row < p.height; row += 2) {
        const std::uint8_t* cbLine = p.cb + (row / 2) * p.chromaStride;
        const std::uint8_t* crLine = p.cr + (row / 2) * p.chromaStride;
        const int rows = std::min(2, p.height - row);
        for (int block = 0; block < blocks; ++block) {
            const int x = block * 32;
            __m256i cb;
            __m256i cr;
            if constexpr (chromaStep == 2) {
                // Interleaved: Cb in the low byte of each 16-bit lane, Cr in the high one.
                const __m256i both = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cbLine + x));
                cb = _mm256_and_si256(both, lowBytes);
                cr = _mm256_srli_epi16(both, 8);
            } else {
                cb = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cbLine + x / 2)));
                cr = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(crLine + x / 2)));
            }
            const __m256i d = _mm256_sub_epi16(cb, half);
            const __m256i e = _mm256_sub_epi16(cr, half);
            __m256i red0, red1, green0, green1, blue0, blue1;
            spread(_mm256_mullo_epi16(e, crToRed), red0, red1);
            spread(
                _mm256_sub_epi16(_mm256_setzero_si256(), _mm256_add_epi16(_mm256_mullo_epi16(d, cbToGreen),
                                                                          _mm256_mullo_epi16(e, crToGreen))),
                green0, green1);
            spread(_mm256_mullo_epi16(d, cbToBlue), blue0, blue1);
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t* yLine = p.luma + (row + r) * p.lumaStride + x;
                const __m256i y0 = lumaTerms(_mm_loadu_si128(reinterpret_cast<const __m128i*>(yLine)),
                                             lumaOffset, lumaFactor, limited);
                const __m256i y1 = lumaTerms(_mm_loadu_si128(reinterpret_cast<const __m128i*>(yLine + 16)),
                                             lumaOffset, lumaFactor, limited);
                storePixels(reinterpret_cast<std::uint32_t*>(bits + (row + r) * bytesPerLine) + x,
                            channelBytes(_mm256_adds_epi16(y0, blue0), _mm256_adds_epi16(y1, blue1)),
                            channelBytes(_mm256_adds_epi16(y0, green0), _mm256_adds_epi16(y1, green1)),
                            channelBytes(_mm256_adds_epi16(y0, red0), _mm256_adds_epi16(y1, red1)));
            }
        }
    }
    // The rest of each row, in the plain code.
    const int done = blocks * 32;
    if (done == p.width)
        return;
    YuvPlanes rest = p;
    rest.luma += done;
    rest.cb += done / 2 * chromaStep;
    rest.cr += done / 2 * chromaStep;
    rest.width -= done;
    convertRows<chromaStep>(rest, bits + static_cast<std::ptrdiff_t>(done) * 4, bytesPerLine);
}
#undef VELQUOR_AVX2

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// A block whose first pixel is the first of its chroma pair across and (unless it is one row) down.
void convertBlock(const YuvPlanes& p, std::uint8_t* bits, qsizetype bytesPerLine)
{
#if defined(__x86_64__)
    if (hasAvx2()) {
        if (p.chromaStep == 2)
            convertRowsAvx2<2>(p, bits, bytesPerLine);
        else
            convertRowsAvx2<1>(p, bits, bytesPerLine);
        return;
    }
#endif
    if (p.chromaStep == 2)
        convertRows<2>(p, bits, bytesPerLine);
    else
        convertRows<1>(p, bits, bytesPerLine);
}

} // namespace

void YuvPlanes::convertInto(const QRect& source, std::uint8_t* out, qsizetype bytesPerLine) const
{
    QRect area = source & QRect(0, 0, width, height);
    if (area.isEmpty())
        return;
    const auto block = [this](int x, int y, int w, int h) {
        YuvPlanes part = *this;
        part.luma = luma + y * lumaStride + x;
        part.cb = cb + (y / 2) * chromaStride + (x / 2) * chromaStep;
        part.cr = cr + (y / 2) * chromaStride + (x / 2) * chromaStep;
        part.width = w;
        part.height = h;
        return part;
    };
    // A first column that shares its chroma with the column on its left goes alone, and so does a
    // first row that shares it with the row above: the rest starts on a pair both ways.
    const auto convertPart = [&](QRect part, std::uint8_t* to) {
        if (part.x() % 2) {
            convertBlock(block(part.x(), part.y(), 1, part.height()), to, bytesPerLine);
            to += 4;
            part.setLeft(part.left() + 1);
            if (part.isEmpty())
                return;
        }
        convertBlock(block(part.x(), part.y(), part.width(), part.height()), to, bytesPerLine);
    };
    if (area.y() % 2) {
        convertPart(QRect(area.x(), area.y(), area.width(), 1), out);
        out += bytesPerLine;
        area.setTop(area.top() + 1);
        if (area.isEmpty())
            return;
    }
    convertPart(area, out);
}
