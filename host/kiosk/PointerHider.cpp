#include "kiosk/PointerHider.h"

#include "platform/ClockTimer.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

PointerHider::PointerHider(QWindow& window, Clock& clock, int hideAfterMs, QObject* parent)
    : QObject(parent)
    , m_window(&window)
    , m_timer(new ClockTimer(clock, this))
    , m_hideAfterMs(hideAfterMs)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &PointerHider::hide);
    window.installEventFilter(this);
    // At start the pointer usually sits where the last session left it, over the screen, and never
    // moves again on an unattended display.
    if (window.geometry().contains(QCursor::pos()))
        pointerMoved();
}

PointerHider::~PointerHider()
{
    show();
}

bool PointerHider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::Wheel:
            pointerMoved();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            m_timer->stop();
            show();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PointerHider::pointerMoved()
{
    show();
    if (m_hideAfterMs > 0)
        m_timer->start(m_hideAfterMs);
}

void PointerHider::hide()
{
    if (m_hidden)
        return;
    // The application-wide override wins over the shapes Qt Quick items set under the pointer.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    m_hidden = true;
}

void PointerHider::show()
{
    if (!m_hidden)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_hidden = false;
}
