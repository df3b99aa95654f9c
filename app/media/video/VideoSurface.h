#pragma once

#include <QPointer>
#include <QQuickItem>

// Where a view shows a video: a video output borrowed from its window's VideoOutputPool while the
// surface is active and in a window, filling the surface. Views bind the sink to their player's view
// object. Deactivate the surface before its view is torn down, so the output goes back to the pool
// still in the window and the next view can take it without setting it up again.
class VideoSurface : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QObject* videoSink READ videoSink NOTIFY videoSinkChanged)
public:
    explicit VideoSurface(QQuickItem* parent = nullptr);
    ~VideoSurface() override;

    [[nodiscard]] bool isActive() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] QObject* videoSink() const;

signals:
    void activeChanged();
    void videoSinkChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void refresh();
    void borrow();
    void giveBack();

    QPointer<QQuickItem> m_output;
    QPointer<QQuickWindow> m_poolWindow;
    bool m_active = true;
};
