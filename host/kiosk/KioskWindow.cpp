#include "kiosk/KioskWindow.h"

#include "adapters/QuickWindowControl.h"
#include "foundation/Log.h"
#include "kiosk/PointerHider.h"
#include "platform/ClockTimer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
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
    Log::write(u"Window", QStringLiteral("%1 as described by %2 (frame %3x%4 at %5,%6)")
                              .arg(WindowDescription::nameOf(style))
                              .arg(m_description.source().isEmpty() ? QStringLiteral("the defaults")
                                                                    : m_description.source())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(frame.x())
                              .arg(frame.y()));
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
    // The size the window really gets (full screen: the screen's, whatever the frame said) is known only
    // once the window system has answered; it is reported when it has settled.
    m_settle = new ClockTimer(m_clock, this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &ClockTimer::timeout, this, &KioskWindow::reportSize);
    const auto resized = [this] { m_settle->start(); };
    connect(window, &QWindow::widthChanged, this, resized);
    connect(window, &QWindow::heightChanged, this, resized);
    connect(window, &QWindow::visibilityChanged, this, resized);
    m_settle->start();
}

void KioskWindow::reportSize()
{
    if (!m_window || !m_window->isVisible())
        return;
    const QRect geometry = m_window->geometry();
    if (geometry.size() == m_reportedSize)
        return;
    m_reportedSize = geometry.size();
    const QScreen* screen = m_window->screen();
    const QString on = screen ? QStringLiteral(" on screen %1 (%2x%3)")
                                    .arg(screen->name())
                                    .arg(screen->geometry().width())
                                    .arg(screen->geometry().height())
                              : QString();
    Log::write(u"Window",
               QStringLiteral("%1, %2x%3 at %4,%5%6")
                   .arg(m_window->visibility() == QWindow::FullScreen ? QStringLiteral("full screen")
                                                                      : QStringLiteral("shown"))
                   .arg(geometry.width())
                   .arg(geometry.height())
                   .arg(geometry.x())
                   .arg(geometry.y())
                   .arg(on));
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
