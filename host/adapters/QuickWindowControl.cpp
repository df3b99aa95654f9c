#include "adapters/QuickWindowControl.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWindow>

namespace {

constexpr auto kTag = u"Window";

QString nameOf(WindowControl::Orientation orientation)
{
    switch (orientation) {
    case WindowControl::Orientation::Landscape:
        return QStringLiteral("landscape");
    case WindowControl::Orientation::Portrait:
        return QStringLiteral("portrait");
    case WindowControl::Orientation::Any:
        break;
    }
    return QStringLiteral("any");
}

} // namespace

void QuickWindowControl::setWindow(QWindow* window)
{
    m_window = window;
    if (m_window && m_fullScreenWanted && m_fullScreenAllowed)
        enterFullScreen();
}

void QuickWindowControl::requestImmersiveFullScreen()
{
    m_fullScreenWanted = true;
    if (m_window && m_fullScreenAllowed)
        enterFullScreen();
}

void QuickWindowControl::enterFullScreen()
{
    // Without a window manager (a bare kiosk X server) the full-screen state is never applied, so the
    // window is also given the whole screen itself.
    if (QScreen* screen = m_window->screen())
        m_window->setGeometry(screen->geometry());
    m_window->showFullScreen();
}

void QuickWindowControl::requestOrientation(Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    Log::write(
        kTag,
        QStringLiteral("orientation %1 requested; a desktop screen keeps its own").arg(nameOf(orientation)));
}

void QuickWindowControl::closeWindow()
{
    if (m_window)
        m_window->close();
    else
        QCoreApplication::quit(); // no window to close: closing the player still has to end it
}

void QuickWindowControl::exitProcess(int code)
{
    Log::write(kTag, QStringLiteral("exiting with code %1").arg(code));
    QCoreApplication::exit(code);
}
