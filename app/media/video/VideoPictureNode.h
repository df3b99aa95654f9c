#pragma once

#include "media/video/VideoPicture.h"

#include <QImage>
#include <QRectF>
#include <QSGRenderNode>

class QPainter;
class QQuickWindow;

// Draws a video picture in the software scene graph. Where the picture lands on the window's own
// buffer one to one (unturned, unscaled, fully opaque: a video playing full screen or in a zone), its
// pixels are written there straight from the decoded planes, once, with no RGB picture in between and
// no copy of one. Anything else (a fade, a turned scene, a screen with another pixel ratio) draws an
// RGB picture of it through the window's painter.
class VideoPictureNode : public QSGRenderNode {
public:
    explicit VideoPictureNode(QQuickWindow& window);

    // `rect` in the item's coordinates, the size of the picture.
    void setPicture(const VideoPicture& picture, const QRectF& rect);

    void render(const RenderState* state) override;
    [[nodiscard]] StateFlags changedStates() const override { return {}; }
    [[nodiscard]] RenderingFlags flags() const override;
    [[nodiscard]] QRectF rect() const override { return m_rect; }

private:
    [[nodiscard]] bool writeStraight(QPainter& painter, const RenderState& state) const;
    [[nodiscard]] const QImage& rgbPicture();

    QQuickWindow& m_window;
    VideoPicture m_picture;
    QRectF m_rect;
    // The picture as RGB for the painter, written again for each new picture: a turned screen draws
    // every frame this way, and a new 8 MB picture a frame would be fresh pages for the kernel to fill.
    QImage m_rgb;
    bool m_rgbIsCurrent = false;
};
