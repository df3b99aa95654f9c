#include "kiosk/KioskWindow.h"

#include "adapters/QuickWindowControl.h"
#include "foundation/Log.h"
#include "kiosk/PointerHider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

KioskWindow::KioskWindow(WindowDescription description, QuickWindowControl& control, Clock& clock,
                         QObject* parent)
    : QObject(parent)
    , m_description(std::move(description))
    , m_control(control)
    , m_clock(clock)
{
}

KioskWindow::~KioskWindow() = default;

void KioskWindow::attach(QWindow* window)
{
    if (!window || m_window)
        return;
    m_window = window;
    const QRect frame = m_description.frame();
    const WindowDescription::Style style = m_description.style();
    Log::write(u"Window", QStringLiteral("%1, %2x%3 at %4,%5, from %6")
                              .arg(WindowDescription::nameOf(style))
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(m_description.source().isEmpty() ? QStringLiteral("the defaults")
                                                                    : m_description.source()));
    if (!m_description.problem().isEmpty())
        Log::warning(u"Window", QStringLiteral("window description: ") + m_description.problem());

    window->setFlag(Qt::FramelessWindowHint, style == WindowDescription::Style::Frameless);
    // Also the place a full-screen window returns to should the window manager take it out.
    window->setGeometry(frame);
    m_control.setFullScreenAllowed(style == WindowDescription::Style::FullScreen);
    m_control.setWindow(window);
    if (style == WindowDescription::Style::FullScreen)
        m_control.requestImmersiveFullScreen();
    else
        window->showNormal();

    window->installEventFilter(this);
    m_pointer = new PointerHider(*window, m_clock, m_description.pointerHideMs(), this);
}

bool KioskWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the one window ends the player, also when another window (a web view's helper) would
    // keep the application alive by Qt's own rule.
    if (watched == m_window && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}
