#include "media/video/VideoFrameImage.h"

#include "media/video/VideoPicture.h"
#include "media/video/YuvPlanes.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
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

bool isPlanar(QVideoFrameFormat::PixelFormat format)
{
    return format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12 ||
           format == QVideoFrameFormat::Format_NV12;
}

// Whether nobody but `holder` holds what it points to. The last other holder can let go on another
// thread, so what it read must be seen as done before this one writes.
template <typename Held> bool onlyHere(const Held& holder)
{
    if (!holder)
        return false;
    if (holder.use_count() != 1)
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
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

std::shared_ptr<std::vector<std::uint8_t>> VideoFrameImage::freePlanes(std::size_t bytes)
{
    for (auto& planes : m_planes) {
        if (onlyHere(planes)) {
            planes->resize(bytes);
            return planes;
        }
    }
    for (auto& planes : m_planes) {
        if (!planes) {
            planes = std::make_shared<std::vector<std::uint8_t>>(bytes);
            return planes;
        }
    }
    // Every buffer is still shown or waiting to be: one more for this picture only.
    return std::make_shared<std::vector<std::uint8_t>>(bytes);
}

VideoPicture VideoFrameImage::picture(const QVideoFrame& frame, const QRectF& source, const QSize& size)
{
    if (!frame.isValid() || frame.size().isEmpty())
        return {};
    const QRectF whole(QPointF(0, 0), QSizeF(frame.size()));
    const QRectF area = source.isEmpty() ? whole : source.intersected(whole);
    const QSize target = size.isEmpty() ? area.size().toSize() : size;
    if (area.isEmpty() || target.isEmpty())
        return {};
    if (!convertsDirectly(frame))
        return VideoPicture::ofImage(scaled(frame.toImage(), area, target));
    if (!isPlanar(frame.pixelFormat())) {
        // Packed RGB: only placed and scaled, into a copy (the frame's memory goes back to the decoder).
        QVideoFrame mapped(frame);
        if (!mapped.map(QVideoFrame::ReadOnly))
            return {};
        const QImage image(mapped.bits(0), frame.width(), frame.height(), mapped.bytesPerLine(0),
                           QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat()));
        QImage picture = scaled(image, area, target);
        if (picture.constBits() == image.constBits())
            picture = picture.copy();
        mapped.unmap();
        return VideoPicture::ofImage(picture);
    }
    const VideoPicture own = VideoPicture::ofFrame(frame);
    if (own.isNull() || (area == whole && target == frame.size()))
        return own;

    // Scaled plane by plane into planes of the picture's size.
    const int chromaWidth = (target.width() + 1) / 2;
    const int chromaHeight = (target.height() + 1) / 2;
    const auto lumaBytes =
        static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(target.height());
    const auto chromaBytes = static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaHeight);
    const std::shared_ptr<std::vector<std::uint8_t>> memory = freePlanes(lumaBytes + 2 * chromaBytes);
    YuvPlanes scaledPlanes;
    scaledPlanes.luma = memory->data();
    scaledPlanes.lumaStride = target.width();
    scaledPlanes.cb = memory->data() + lumaBytes;
    scaledPlanes.cr = scaledPlanes.cb + chromaBytes;
    scaledPlanes.chromaStride = chromaWidth;
    scaledPlanes.width = target.width();
    scaledPlanes.height = target.height();
    scaledPlanes.coefficients = YuvPlanes::coefficientsFor(frame.surfaceFormat());

    // The frame's planes, read through the picture that maps them.
    const YuvPlanes from = own.planes();
    std::uint8_t* out = memory->data();
    scalePlane(from.luma, from.lumaStride, 1, frame.width(), frame.height(), area, out, target.width(),
               target.width(), target.height(), m_rows);
    const QRectF chromaArea(area.x() / 2, area.y() / 2, area.width() / 2, area.height() / 2);
    const int sourceChromaWidth = (frame.width() + 1) / 2;
    const int sourceChromaHeight = (frame.height() + 1) / 2;
    scalePlane(from.cb, from.chromaStride, from.chromaStep, sourceChromaWidth, sourceChromaHeight, chromaArea,
               out + lumaBytes, chromaWidth, chromaWidth, chromaHeight, m_rows);
    scalePlane(from.cr, from.chromaStride, from.chromaStep, sourceChromaWidth, sourceChromaHeight, chromaArea,
               out + lumaBytes + chromaBytes, chromaWidth, chromaWidth, chromaHeight, m_rows);
    return VideoPicture::ofPlanes(scaledPlanes, memory);
}
