#pragma once

#include <QObject>
#include <QPointer>

class Clock;
class ClockTimer;
class QWindow;

// Hides the mouse pointer while it rests over the player's window: a pointer left in the middle of a
// signage screen is the first thing a passer-by sees. It comes back as soon as the mouse moves or is
// pressed, and stays when it leaves the window.
class PointerHider : public QObject {
    Q_OBJECT
public:
    PointerHider(QWindow& window, Clock& clock, int hideAfterMs, QObject* parent = nullptr);
    ~PointerHider() override;

    [[nodiscard]] bool isHidden() const { return m_hidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointerMoved();
    void hide();
    void show();

    QPointer<QWindow> m_window;
    ClockTimer* m_timer;
    int m_hideAfterMs;
    bool m_hidden = false;
};
