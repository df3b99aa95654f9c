#pragma once

#include "platform/WindowControl.h"

#include <QPointer>
#include <QWindow>

// The player's one window. The window appears only after the QML has loaded, while start-up may ask
// for full screen earlier; such a request waits for setWindow().
class QuickWindowControl : public WindowControl {
public:
    void setWindow(QWindow* window);
    // A window described as framed or frameless keeps its frame: the application's wish for full
    // screen is then only noted.
    void setFullScreenAllowed(bool allowed) { m_fullScreenAllowed = allowed; }
    [[nodiscard]] QWindow* window() const { return m_window; }

    void requestImmersiveFullScreen() override;
    // A desktop monitor turns with its stand, not with software: the wish is only remembered.
    void requestOrientation(Orientation orientation) override;
    void closeWindow() override;
    void exitProcess(int code) override;

    [[nodiscard]] Orientation orientation() const { return m_orientation; }

private:
    void enterFullScreen();

    QPointer<QWindow> m_window;
    Orientation m_orientation = Orientation::Any;
    bool m_fullScreenWanted = false;
    bool m_fullScreenAllowed = true;
};
