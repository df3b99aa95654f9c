#pragma once

#include "media/video/VideoPicture.h"
#include "state/VideoFitSetting.h"

#include <QImage>
#include <QQuickItem>
#include <QRectF>
#include <QVideoFrame>
#include <QVideoSink>

class VideoPictureWorker;

// A video output that draws through any scene graph, the software one included (Qt 6.4's VideoOutput
// draws nothing there). Each frame handed to its sink is made ready at the size it is drawn at, in
// device pixels: a frame of that size already is taken as it is (no copy), any other is scaled off the
// UI thread (VideoPictureWorker), a newer frame replacing one that waits. The UI thread hands the
// picture to the scene graph, where the software renderer writes it straight into the window's buffer
// (VideoPictureNode); other scene graphs show it as a texture. The last frame is kept, so a new size
// or fit scales it again even when the player is paused. Placed like VideoOutput (the `videoSink`
// property); `fit` places the picture in the item's box, cover cropping what overflows instead of
// drawing outside. An invalid frame empties it.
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
    // The part of a placement that falls inside `visible` (item coordinates): its source in proportion.
    [[nodiscard]] static Placement crop(const Placement& placement, const QRectF& visible);

    explicit VideoImageOutput(QQuickItem* parent = nullptr);
    ~VideoImageOutput() override;

    [[nodiscard]] QVideoSink* videoSink() const { return m_sink; }
    [[nodiscard]] VideoFitMode::Value fit() const { return m_fit; }
    void setFit(VideoFitMode::Value fit);

    // Pictures handed to the scene graph so far (for tests and the benchmark: frames replaced before
    // they were drawn are not counted), and the size of the last one, in device pixels.
    [[nodiscard]] int convertedCount() const { return m_converted; }
    [[nodiscard]] QSize pictureSize() const { return m_shownSize; }
    // Until no conversion waits or runs (tests); false on time-out.
    bool waitForPictures(int timeoutMs) const;

signals:
    void fitChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void releaseResources() override;

private:
    void takeFrame(const QVideoFrame& frame);
    void requestPicture();
    // What of the item can show: inside the window and every clipping item it lies in.
    [[nodiscard]] QRectF visibleRect() const;
    void takePicture(const VideoPicture& picture, const QRectF& target);

    QVideoSink* m_sink;
    VideoPictureWorker* m_worker;
    VideoFitMode::Value m_fit = VideoFitMode::Fill;
    // The last frame handed in, converted again when the placement changes.
    QVideoFrame m_frame;
    // Written on the UI thread, read while the scene graph syncs (the UI thread is blocked then).
    VideoPicture m_picture;
    QRectF m_pictureTarget;
    bool m_pictureChanged = false;
    int m_converted = 0;
    QSize m_shownSize;
};
