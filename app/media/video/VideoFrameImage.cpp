#include "media/video/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
// Fixed-point (x256) YCbCr to RGB factors: luma gain, Cr to red, Cb to green, Cr to green, Cb to blue.
struct Coefficients {
    int luma;
    int lumaOffset;
    int crToRed;
    int cbToGreen;
    int crToGreen;
    int cbToBlue;
};

Coefficients coefficientsFor(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // Streams that do not say are taken as BT.709 (HD) unless they are SD sized.
    const bool bt601 =
        format.colorSpace() == QVideoFrameFormat::ColorSpace_BT601 ||
        (format.colorSpace() == QVideoFrameFormat::ColorSpace_Undefined && format.frameHeight() < 720);
    if (bt601)
        return full ? Coefficients{256, 0, 359, 88, 183, 454} : Coefficients{298, 16, 409, 100, 208, 516};
    return full ? Coefficients{256, 0, 403, 48, 120, 475} : Coefficients{298, 16, 459, 55, 136, 541};
}

// A 4:2:0 picture's planes, read only. chromaStep is 1 for planar chroma and 2 for interleaved (NV12).
struct Planes {
    const std::uint8_t* luma;
    int lumaStride;
    const std::uint8_t* cb;
    const std::uint8_t* cr;
    int chromaStride;
    int chromaStep;
    int width;
    int height;
};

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
template <int chromaStep> void convertRows(const Planes& p, const Coefficients& c, QImage& image)
{
    const int pairs = p.width / 2;
    for (int row = 0; row < p.height; ++row) {
        const std::uint8_t* yLine = p.luma + row * p.lumaStride;
        const std::uint8_t* cbLine = p.cb + (row / 2) * p.chromaStride;
        const std::uint8_t* crLine = p.cr + (row / 2) * p.chromaStride;
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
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
// range: (Y - 16) x 74.5, taken as (Y - 16) x 149 / 2 unsigned; full range: Y x 64.
VELQUOR_AVX2 __m256i lumaTerms(__m128i bytes, __m128i offset, __m256i factor, bool limited)
{
    const __m256i y = _mm256_cvtepu8_epi16(_mm_subs_epu8(bytes, offset));
    const __m256i scaled = _mm256_mullo_epi16(y, factor);
    return _mm256_add_epi16(limited ? _mm256_srli_epi16(scaled, 1) : scaled, _mm256_set1_epi16(32));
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
__attribute__((target("avx2"))) void convertRowsAvx2(const Planes& p, const Coefficients& c, QImage& image)
{
    const auto factor = [](int value) { return static_cast<short>((value + 2) / 4); };
    const __m256i crToRed = _mm256_set1_epi16(factor(c.crToRed));
    const __m256i cbToGreen = _mm256_set1_epi16(factor(c.cbToGreen));
    const __m256i crToGreen = _mm256_set1_epi16(factor(c.crToGreen));
    const __m256i cbToBlue = _mm256_set1_epi16(factor(c.cbToBlue));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i lowBytes = _mm256_set1_epi16(0x00ff);
    const __m128i lumaOffset = _mm_set1_epi8(static_cast<char>(c.lumaOffset));
    const bool limited = c.lumaOffset != 0;
    const __m256i lumaFactor = _mm256_set1_epi16(limited ? 149 : 64);
    const int blocks = p.width / 32;
    // Once: every call of the non-const scanLine checks whether the picture must be detached.
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();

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
    Planes rest = p;
    rest.luma += done;
    rest.cb += done / 2 * chromaStep;
    rest.cr += done / 2 * chromaStep;
    rest.width -= done;
    QImage tail(bits + static_cast<std::ptrdiff_t>(done) * 4, rest.width, rest.height, bytesPerLine,
                image.format());
    convertRows<chromaStep>(rest, c, tail);
}
#undef VELQUOR_AVX2

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

void convertPlanes(const Planes& p, const Coefficients& c, QImage& image)
{
#if defined(__x86_64__)
    if (hasAvx2()) {
        if (p.chromaStep == 2)
            convertRowsAvx2<2>(p, c, image);
        else
            convertRowsAvx2<1>(p, c, image);
        return;
    }
#endif
    if (p.chromaStep == 2)
        convertRows<2>(p, c, image);
    else
        convertRows<1>(p, c, image);
}

// Where each output sample of one direction reads: the first of two neighbouring source samples and
// the weight, of 64, of the second (six bits are plenty for a picture, and let the vector code below
// multiply bytes).
struct Taps {
    std::vector<int> first;
    std::vector<int> weight;
};

constexpr int kWeightBits = 6;
constexpr int kWeightOne = 1 << kWeightBits;

// `count` samples over the source stretch [start, start + length) of a line of `limit` samples,
// each taken at its centre.
Taps tapsFor(double start, double length, int count, int limit)
{
    Taps taps;
    taps.first.resize(static_cast<std::size_t>(count));
    taps.weight.resize(static_cast<std::size_t>(count));
    const double scale = length / count;
    for (int i = 0; i < count; ++i) {
        const double at = std::clamp(start + (i + 0.5) * scale - 0.5, 0.0, static_cast<double>(limit - 1));
        int first = static_cast<int>(at);
        int weight = static_cast<int>(std::lround((at - first) * kWeightOne));
        if (weight == kWeightOne) {
            ++first;
            weight = 0;
        }
        // The last sample has no neighbour; its weight is 0 there.
        first = std::min(first, limit - 1);
        taps.first[static_cast<std::size_t>(i)] = first;
        taps.weight[static_cast<std::size_t>(i)] = weight;
    }
    return taps;
}

// A row resampled along its length, eight output samples at a time where their sources lie within
// sixteen bytes (up to about twice smaller): a byte shuffle puts each one's two source samples side by
// side and one multiply-add weighs them. Blocks whose sources spread further are done one by one.
class RowResampler {
public:
    RowResampler(const Taps& taps, int from)
        : m_taps(taps)
        , m_from(from)
        , m_count(static_cast<int>(taps.first.size()))
    {
        const int blocks = m_count / kBlock;
        m_start.resize(static_cast<std::size_t>(blocks));
        m_shuffle.resize(static_cast<std::size_t>(blocks) * 16);
        m_weights.resize(static_cast<std::size_t>(blocks) * 16);
        for (int block = 0; block < blocks; ++block) {
            const auto b = static_cast<std::size_t>(block);
            const int start = taps.first[b * kBlock] - from;
            const int last = taps.first[b * kBlock + kBlock - 1] + 1 - from;
            m_start[b] = last - start < 16 ? start : -1;
            for (std::size_t i = 0; i < kBlock; ++i) {
                const int first = taps.first[b * kBlock + i] - from;
                m_shuffle[b * 16 + 2 * i] = static_cast<std::int8_t>(first - start);
                m_shuffle[b * 16 + 2 * i + 1] = static_cast<std::int8_t>(first - start + 1);
                const int weight = taps.weight[b * kBlock + i];
                m_weights[b * 16 + 2 * i] = static_cast<std::int8_t>(kWeightOne - weight);
                m_weights[b * 16 + 2 * i + 1] = static_cast<std::int8_t>(weight);
            }
        }
    }

    // `row` holds the source samples from `from` on, with 16 bytes to spare after the last one read.
    void resample(const std::uint8_t* row, std::uint8_t* out) const
    {
        int done = 0;
#if defined(__x86_64__)
        if (hasSsse3())
            done = resampleBlocks(row, out);
#endif
        for (int x = done; x < m_count; ++x)
            out[x] = one(row, x);
    }

private:
    static constexpr std::size_t kBlock = 8;

    [[nodiscard]] std::uint8_t one(const std::uint8_t* row, int x) const
    {
        const auto i = static_cast<std::size_t>(x);
        const int a = row[m_taps.first[i] - m_from];
        const int b = row[m_taps.first[i] - m_from + 1];
        return static_cast<std::uint8_t>(
            (a * (kWeightOne - m_taps.weight[i]) + b * m_taps.weight[i] + kWeightOne / 2) >> kWeightBits);
    }

#if defined(__x86_64__)
    static bool hasSsse3()
    {
        static const bool has = __builtin_cpu_supports("ssse3");
        return has;
    }

    // The whole blocks; returns how many samples they made.
    __attribute__((target("ssse3"))) int resampleBlocks(const std::uint8_t* row, std::uint8_t* out) const
    {
        const __m128i rounding = _mm_set1_epi16(kWeightOne / 2);
        const auto blocks = m_start.size();
        for (std::size_t b = 0; b < blocks; ++b) {
            const int x = static_cast<int>(b * kBlock);
            if (m_start[b] < 0) {
                for (int i = 0; i < static_cast<int>(kBlock); ++i)
                    out[x + i] = one(row, x + i);
                continue;
            }
            const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + m_start[b]));
            const __m128i pairs = _mm_shuffle_epi8(
                window, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_shuffle[b * 16])));
            const __m128i mixed = _mm_maddubs_epi16(
                pairs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_weights[b * 16])));
            const __m128i samples = _mm_srli_epi16(_mm_add_epi16(mixed, rounding), kWeightBits);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(samples, samples));
        }
        return static_cast<int>(blocks * kBlock);
    }
#endif

    const Taps& m_taps;
    int m_from;
    int m_count;
    std::vector<int> m_start;
    std::vector<std::int8_t> m_shuffle;
    std::vector<std::int8_t> m_weights;
};

// Scales the `area` (in the plane's samples) of an 8-bit plane of `width` x `height` samples, `step`
// bytes apart (2 for one channel of interleaved chroma), to `outWidth` x `outHeight` samples in `out`:
// bilinear, first down the columns (each output row blends two source rows, vector code), then along
// the row.
void scalePlane(const std::uint8_t* plane, int stride, int step, int width, int height, const QRectF& area,
                std::uint8_t* out, int outStride, int outWidth, int outHeight,
                std::vector<std::uint8_t>& rows)
{
    const Taps across = tapsFor(area.x(), area.width(), outWidth, width);
    const Taps down = tapsFor(area.y(), area.height(), outHeight, height);
    // The samples of a row the output reads, from the first to the last one's neighbour.
    const int from = across.first.front();
    const int span = std::min(across.first.back() + 1, width - 1) + 1 - from;
    const RowResampler resampler(across, from);
    // A blended row of `span` samples (interleaved for step 2) and the row of one channel, with room
    // to spare for the vector code's reads.
    rows.assign(static_cast<std::size_t>(span * step + 2 * (span + 16)), 0);
    std::uint8_t* blended = rows.data();
    std::uint8_t* channel = blended + span * step + 16;
    const std::size_t bytes = static_cast<std::size_t>(span) * static_cast<std::size_t>(step);
    for (int y = 0; y < outHeight; ++y) {
        const auto index = static_cast<std::size_t>(y);
        const int first = down.first[index];
        const int weight = down.weight[index];
        const std::uint8_t* upper = plane + first * stride + from * step;
        if (weight == 0) {
            std::memcpy(blended, upper, bytes);
        } else {
            const std::uint8_t* lower = plane + std::min(first + 1, height - 1) * stride + from * step;
            const int keep = kWeightOne - weight;
            for (std::size_t i = 0; i < bytes; ++i)
                blended[i] = static_cast<std::uint8_t>(
                    (upper[i] * keep + lower[i] * weight + kWeightOne / 2) >> kWeightBits);
        }
        const std::uint8_t* samples = blended;
        if (step != 1) {
            for (int i = 0; i < span; ++i)
                channel[i] = blended[i * step];
            samples = channel;
        }
        resampler.resample(samples, out + y * outStride);
    }
}

struct Mapping {
    explicit Mapping(const QVideoFrame& source)
        : frame(source)
        , ok(this->frame.map(QVideoFrame::ReadOnly))
    {
    }
    ~Mapping()
    {
        if (ok)
            frame.unmap();
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    QVideoFrame frame;
    bool ok;
};

std::optional<Planes> planesOf(const QVideoFrame& mapped)
{
    const int w = mapped.width();
    const int h = mapped.height();
    switch (mapped.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
        return Planes{mapped.bits(0),
                      mapped.bytesPerLine(0),
                      mapped.bits(1),
                      mapped.bits(2),
                      mapped.bytesPerLine(1),
                      1,
                      w,
                      h};
    case QVideoFrameFormat::Format_YV12:
        return Planes{mapped.bits(0),
                      mapped.bytesPerLine(0),
                      mapped.bits(2),
                      mapped.bits(1),
                      mapped.bytesPerLine(1),
                      1,
                      w,
                      h};
    case QVideoFrameFormat::Format_NV12:
        return Planes{mapped.bits(0),
                      mapped.bytesPerLine(0),
                      mapped.bits(1),
                      mapped.bits(1) + 1,
                      mapped.bytesPerLine(1),
                      2,
                      w,
                      h};
    default:
        return std::nullopt;
    }
}

bool isPlanar(QVideoFrameFormat::PixelFormat format)
{
    return format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12 ||
           format == QVideoFrameFormat::Format_NV12;
}
} // namespace

QImage VideoFrameImage::scaled(const QImage& image, const QRectF& source, const QSize& size)
{
    if (image.isNull())
        return {};
    const QRectF whole(image.rect());
    const QRectF area = source.isEmpty() ? whole : source.intersected(whole);
    const QSize target = size.isEmpty() ? area.size().toSize() : size;
    if (area.isEmpty() || target.isEmpty())
        return {};
    QImage part = area == whole ? image : image.copy(area.toAlignedRect());
    if (part.size() != target)
        part = part.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part.convertToFormat(QImage::Format_RGB32);
}

bool VideoFrameImage::convertsDirectly(const QVideoFrame& frame)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    return isPlanar(format) ||
           QVideoFrameFormat::imageFormatFromPixelFormat(format) != QImage::Format_Invalid;
}

QImage VideoFrameImage::convert(const QVideoFrame& frame)
{
    // A converter of its own for the one picture: it goes with it.
    return VideoFrameImage().convertReusing(frame);
}

QImage* VideoFrameImage::freePicture(const QSize& size)
{
    // Held elsewhere means a texture may still show it; the last holder can let go on another thread,
    // so what it read must be seen as done before this one writes.
    for (QImage& picture : m_pictures) {
        if (picture.size() == size && picture.isDetached()) {
            std::atomic_thread_fence(std::memory_order_acquire);
            return &picture;
        }
    }
    for (QImage& picture : m_pictures) {
        if (picture.isNull() || picture.isDetached()) {
            picture = QImage(size, QImage::Format_RGB32);
            return &picture;
        }
    }
    return nullptr;
}

QImage VideoFrameImage::convertReusing(const QVideoFrame& frame, const QRectF& source, const QSize& size)
{
    if (!frame.isValid() || frame.size().isEmpty())
        return {};
    const QRectF whole(QPointF(0, 0), QSizeF(frame.size()));
    const QRectF area = source.isEmpty() ? whole : source.intersected(whole);
    const QSize target = size.isEmpty() ? area.size().toSize() : size;
    if (area.isEmpty() || target.isEmpty())
        return {};

    if (!convertsDirectly(frame))
        return scaled(frame.toImage(), area, target);
    const Mapping mapping(frame);
    if (!mapping.ok)
        return {};
    const std::optional<Planes> planes = planesOf(mapping.frame);
    if (!planes) {
        // Packed RGB: only placed and scaled (a copy, since the frame's memory goes back to the decoder).
        const QImage image(mapping.frame.bits(0), frame.width(), frame.height(),
                           mapping.frame.bytesPerLine(0),
                           QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat()));
        QImage picture = scaled(image, area, target);
        if (picture.constBits() == image.constBits())
            picture = picture.copy();
        return picture;
    }

    QImage* own = freePicture(target);
    QImage spare;
    if (!own)
        spare = QImage(target, QImage::Format_RGB32);
    QImage& picture = own ? *own : spare;
    if (picture.isNull())
        return {};
    const Coefficients coefficients = coefficientsFor(frame.surfaceFormat());
    if (area == whole && target == frame.size()) {
        convertPlanes(*planes, coefficients, picture);
    } else {
        // Scaled plane by plane into planes of the picture's size, then converted as they are.
        const int chromaWidth = (target.width() + 1) / 2;
        const int chromaHeight = (target.height() + 1) / 2;
        const auto lumaBytes =
            static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(target.height());
        const auto chromaBytes =
            static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaHeight);
        m_planes.resize(lumaBytes + 2 * chromaBytes);
        std::uint8_t* luma = m_planes.data();
        std::uint8_t* cb = luma + lumaBytes;
        std::uint8_t* cr = cb + chromaBytes;
        scalePlane(planes->luma, planes->lumaStride, 1, frame.width(), frame.height(), area, luma,
                   target.width(), target.width(), target.height(), m_row);
        const QRectF chromaArea(area.x() / 2, area.y() / 2, area.width() / 2, area.height() / 2);
        const int sourceChromaWidth = (frame.width() + 1) / 2;
        const int sourceChromaHeight = (frame.height() + 1) / 2;
        scalePlane(planes->cb, planes->chromaStride, planes->chromaStep, sourceChromaWidth,
                   sourceChromaHeight, chromaArea, cb, chromaWidth, chromaWidth, chromaHeight, m_row);
        scalePlane(planes->cr, planes->chromaStride, planes->chromaStep, sourceChromaWidth,
                   sourceChromaHeight, chromaArea, cr, chromaWidth, chromaWidth, chromaHeight, m_row);
        convertPlanes(Planes{luma, target.width(), cb, cr, chromaWidth, 1, target.width(), target.height()},
                      coefficients, picture);
    }
    return picture;
}
