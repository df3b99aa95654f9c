#include "adapters/QuickWindowControl.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QScreen>
#include <QVariant>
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

QuickWindowControl::~QuickWindowControl()
{
    unwatchWindow();
}

void QuickWindowControl::setWindow(QWindow* window)
{
    unwatchWindow();
    m_window = window;
    if (!m_window)
        return;
    // The window's shape decides the turn, and it changes when full screen arrives.
    m_widthWatch = QObject::connect(m_window, &QWindow::widthChanged, m_window, [this] { applySceneTurn(); });
    m_heightWatch =
        QObject::connect(m_window, &QWindow::heightChanged, m_window, [this] { applySceneTurn(); });
    applySceneTurn();
    if (m_fullScreenWanted && m_fullScreenAllowed)
        enterFullScreen();
}

void QuickWindowControl::unwatchWindow()
{
    QObject::disconnect(m_widthWatch);
    QObject::disconnect(m_heightWatch);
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
    if (orientation != m_orientation) {
        m_orientation = orientation;
        Log::write(kTag, QStringLiteral("orientation %1 requested").arg(nameOf(orientation)));
    }
    applySceneTurn();
}

int QuickWindowControl::sceneQuarterTurns() const
{
    const bool landscapeWindow = m_window && m_window->width() > m_window->height();
    return m_orientation == Orientation::Portrait && landscapeWindow ? 1 : 0;
}

void QuickWindowControl::applySceneTurn()
{
    if (!m_window)
        return;
    const int turns = sceneQuarterTurns();
    const QVariant current = m_window->property(kSceneTurnsProperty);
    // A window without the property (not the player's main QML) is left alone.
    if (!current.isValid() || current.toInt() == turns)
        return;
    m_window->setProperty(kSceneTurnsProperty, turns);
    Log::write(kTag, turns ? QStringLiteral("scene turned a quarter inside the landscape window")
                           : QStringLiteral("scene upright"));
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
