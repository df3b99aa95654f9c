#pragma once

#include "media/video/VideoFrameImage.h"
#include "state/VideoFitSetting.h"

#include <QQuickItem>
#include <QRectF>
#include <QVideoFrame>
#include <QVideoSink>

// A video output that draws through any scene graph, the software one included (Qt 6.4's VideoOutput
// draws nothing there): the pictures handed to its sink are kept as they come, and only the one that
// is about to be drawn is converted to an image and uploaded as the item's texture. A picture that
// arrives while the previous one is still waiting replaces it unconverted. Placed like VideoOutput
// (the `videoSink` property); `fit` places the picture in the item's box, cover cropping what
// overflows instead of drawing outside. An invalid frame empties it.
class VideoImageOutput : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink CONSTANT)
    Q_PROPERTY(VideoFitMode::Value fit READ fit WRITE setFit NOTIFY fitChanged)
public:
    // Where a picture of `frameSize` lies in `box`: the part of the picture drawn (source, in picture
    // pixels) and where it goes (target, in item coordinates). Empty when either size is.
    struct Placement {
        QRectF source;
        QRectF target;
    };
    [[nodiscard]] static Placement place(const QSize& frameSize, const QSizeF& box, VideoFitMode::Value fit);

    explicit VideoImageOutput(QQuickItem* parent = nullptr);
    ~VideoImageOutput() override;

    [[nodiscard]] QVideoSink* videoSink() const { return m_sink; }
    [[nodiscard]] VideoFitMode::Value fit() const { return m_fit; }
    void setFit(VideoFitMode::Value fit);

    // Pictures converted and uploaded so far (for tests and the benchmark: pictures that came in and
    // were replaced before being drawn are not counted).
    [[nodiscard]] int convertedCount() const { return m_converted; }

signals:
    void fitChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void releaseResources() override;

private:
    void takeFrame(const QVideoFrame& frame);

    QVideoSink* m_sink;
    VideoFitMode::Value m_fit = VideoFitMode::Fill;
    // Written on the UI thread, read while the scene graph syncs (the UI thread is blocked then).
    QVideoFrame m_pending;
    QSize m_frameSize;
    bool m_frameChanged = false;
    bool m_placementChanged = false;
    int m_converted = 0;
    // Used on the scene graph's thread only, as the node is.
    VideoFrameImage m_pictures;
};
