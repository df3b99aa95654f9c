#pragma once

#include "kiosk/WindowDescription.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class Clock;
class ClockTimer;
class PointerHider;
class QuickWindowControl;
class QWindow;

// Makes the application's one window the player's window: the frame and style of the description,
// full screen by default, the pointer hidden while it rests over the content, and the end of the
// process when the window is closed.
class KioskWindow : public QObject {
    Q_OBJECT
public:
    KioskWindow(WindowDescription description, QuickWindowControl& control, Clock& clock,
                QObject* parent = nullptr);
    ~KioskWindow() override;

    // Takes the window once the interface has created it.
    void attach(QWindow* window);

    [[nodiscard]] const WindowDescription& description() const { return m_description; }
    [[nodiscard]] PointerHider* pointerHider() const { return m_pointer; }
    // The size it was last reported at ("[Window] ..."): what the window really got, full screen
    // included, once it has kept a size for kSettleMs.
    [[nodiscard]] QSize reportedSize() const { return m_reportedSize; }

    static constexpr int kSettleMs = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportSize();

    WindowDescription m_description;
    QuickWindowControl& m_control;
    Clock& m_clock;
    QPointer<QWindow> m_window;
    PointerHider* m_pointer = nullptr;
    ClockTimer* m_settle = nullptr;
    QSize m_reportedSize;
};
