#pragma once

#include "platform/WindowControl.h"

#include <QMetaObject>
#include <QPointer>
#include <QWindow>

// The player's one window. The window appears only after the QML has loaded, while start-up may ask
// for full screen earlier; such a request waits for setWindow().
//
// Orientation: a desktop output is not turned by the player. A portrait display whose output the
// display server already turns (xrandr --rotate, a compositor's output transform) gives a window taller
// than wide, and the scene is drawn upright in it. Behind an output that stays landscape, a portrait
// request turns the whole scene a quarter inside the window instead (the window root's
// "sceneQuarterTurns"); input follows the turn. A landscape request never turns it.
class QuickWindowControl : public WindowControl {
public:
    static constexpr char kSceneTurnsProperty[] = "sceneQuarterTurns";

    QuickWindowControl() = default;
    ~QuickWindowControl() override;
    QuickWindowControl(const QuickWindowControl&) = delete;
    QuickWindowControl& operator=(const QuickWindowControl&) = delete;

    void setWindow(QWindow* window);
    // A window described as framed or frameless keeps its frame: the application's wish for full
    // screen is then only noted.
    void setFullScreenAllowed(bool allowed) { m_fullScreenAllowed = allowed; }
    [[nodiscard]] QWindow* window() const { return m_window; }

    void requestImmersiveFullScreen() override;
    void requestOrientation(Orientation orientation) override;
    void closeWindow() override;
    void exitProcess(int code) override;

    [[nodiscard]] Orientation orientation() const { return m_orientation; }
    // 1 while a portrait scene is turned inside a landscape window, else 0.
    [[nodiscard]] int sceneQuarterTurns() const;

private:
    void enterFullScreen();
    void applySceneTurn();
    void unwatchWindow();

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_widthWatch;
    QMetaObject::Connection m_heightWatch;
    Orientation m_orientation = Orientation::Any;
    bool m_fullScreenWanted = false;
    bool m_fullScreenAllowed = true;
};
