#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// The video outputs of one window, kept for reuse. A video output that enters a window sets up the
// media backend's graphics context for that window, which takes a tenth of a second or more on the UI
// thread: a new output per playlist item would stall every transition. Outputs handed back while still
// in the window are parked there, hidden and without a picture, and handed out again; an output that
// lost its window on the way back is deleted, since taking it back in would pay that cost again.
// Under the software scene graph the outputs are VideoImageOutputs, which draw there.
class VideoOutputPool : public QObject {
    Q_OBJECT
public:
    // Idle outputs kept beyond this are deleted (a split screen may briefly borrow several).
    static constexpr int kMaxIdle = 4;

    // The pool of `window`, made on first use and owned by the window.
    [[nodiscard]] static VideoOutputPool& of(QQuickWindow& window);

    // An output for a surface of this window, parked or new; null if none can be made (the error is
    // logged). The caller places it and gives it back with giveBack.
    [[nodiscard]] QQuickItem* take(QQmlEngine& engine);
    void giveBack(QQuickItem* output);

    // Whether `window` draws with the software scene graph, where outputs are VideoImageOutputs.
    [[nodiscard]] static bool drawsInSoftware(const QQuickWindow& window);

    // For tests and the benchmark.
    [[nodiscard]] int createdCount() const { return m_created; }
    [[nodiscard]] int idleCount() const { return static_cast<int>(m_idle.size()); }

private:
    explicit VideoOutputPool(QQuickWindow& window);

    [[nodiscard]] QQuickItem* create(QQmlEngine& engine);

    QQuickWindow& m_window;
    QQmlComponent* m_component = nullptr;
    QList<QPointer<QQuickItem>> m_idle;
    int m_created = 0;
};
