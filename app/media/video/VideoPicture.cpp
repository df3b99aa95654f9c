#include "media/video/VideoPicture.h"

#include <QVideoFrame>
#include <cstring>

struct VideoPicture::Data {
    ~Data()
    {
        if (frame.isMapped())
            frame.unmap();
    }

    YuvPlanes planes;
    QVideoFrame frame;
    std::shared_ptr<const void> owner;
    QImage rgb;
    // The planes as RGB, made when asked for.
    QImage converted;
};

VideoPicture VideoPicture::ofFrame(const QVideoFrame& frame)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    if (format != QVideoFrameFormat::Format_YUV420P && format != QVideoFrameFormat::Format_YV12 &&
        format != QVideoFrameFormat::Format_NV12)
        return {};
    auto data = std::make_shared<Data>();
    data->frame = frame;
    if (!data->frame.map(QVideoFrame::ReadOnly))
        return {};
    YuvPlanes& p = data->planes;
    const QVideoFrame& f = data->frame;
    p.luma = f.bits(0);
    p.lumaStride = f.bytesPerLine(0);
    p.chromaStride = f.bytesPerLine(1);
    p.width = f.width();
    p.height = f.height();
    p.coefficients = YuvPlanes::coefficientsFor(f.surfaceFormat());
    switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
        p.cb = f.bits(1);
        p.cr = f.bits(2);
        break;
    case QVideoFrameFormat::Format_YV12:
        p.cb = f.bits(2);
        p.cr = f.bits(1);
        break;
    default:
        p.cb = f.bits(1);
        p.cr = f.bits(1) + 1;
        p.chromaStep = 2;
        break;
    }
    VideoPicture picture;
    picture.m_data = std::move(data);
    return picture;
}

VideoPicture VideoPicture::ofPlanes(const YuvPlanes& planes, std::shared_ptr<const void> owner)
{
    if (planes.width <= 0 || planes.height <= 0)
        return {};
    VideoPicture picture;
    picture.m_data = std::make_shared<Data>();
    picture.m_data->planes = planes;
    picture.m_data->owner = std::move(owner);
    return picture;
}

VideoPicture VideoPicture::ofImage(const QImage& image)
{
    if (image.isNull())
        return {};
    VideoPicture picture;
    picture.m_data = std::make_shared<Data>();
    picture.m_data->rgb = image.convertToFormat(QImage::Format_RGB32);
    return picture;
}

QSize VideoPicture::size() const
{
    if (!m_data)
        return {};
    return isPlanar() ? QSize(m_data->planes.width, m_data->planes.height) : m_data->rgb.size();
}

bool VideoPicture::isPlanar() const
{
    return m_data && m_data->rgb.isNull();
}

const YuvPlanes& VideoPicture::planes() const
{
    static const YuvPlanes none;
    return isPlanar() ? m_data->planes : none;
}

void VideoPicture::convertInto(const QRect& source, QImage& target, const QPoint& at) const
{
    if (!m_data || target.depth() != 32)
        return;
    // What of the source lands inside the target.
    const QRect area = source & QRect(QPoint(0, 0), size()) & QRect(-at + source.topLeft(), target.size());
    if (area.isEmpty())
        return;
    const QPoint to = at + (area.topLeft() - source.topLeft());
    const qsizetype bytesPerLine = target.bytesPerLine();
    std::uint8_t* out = target.bits() + to.y() * bytesPerLine + static_cast<qsizetype>(to.x()) * 4;
    if (isPlanar()) {
        m_data->planes.convertInto(area, out, bytesPerLine);
        return;
    }
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(out + row * bytesPerLine, m_data->rgb.constScanLine(area.y() + row) + area.x() * 4,
                    static_cast<std::size_t>(area.width()) * 4);
}

QImage VideoPicture::image() const
{
    if (!m_data)
        return {};
    if (!isPlanar())
        return m_data->rgb;
    if (m_data->converted.isNull()) {
        QImage converted(size(), QImage::Format_RGB32);
        m_data->planes.convertInto(converted.rect(), converted.bits(), converted.bytesPerLine());
        m_data->converted = converted;
    }
    return m_data->converted;
}
