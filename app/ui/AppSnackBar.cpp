#include "ui/AppSnackBar.h"

#include "platform/ClockTimer.h"
#include "ui/PageStack.h"

AppSnackBar::AppSnackBar(const PageStack& pages, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_pages(pages)
    , m_timer(new ClockTimer(clock, this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &AppSnackBar::hide);
}

void AppSnackBar::show(const QObject* context, const QString& message, AppSnackBarType::Value type,
                       int durationMs)
{
    if (!m_pages.contains(context))
        return;
    hide();
    m_shown = true;
    m_message = message;
    m_type = type;
    ++m_serial;
    m_timer->start(durationMs);
    emit changed();
}

void AppSnackBar::hide()
{
    if (!m_shown)
        return;
    m_timer->stop();
    m_shown = false;
    emit changed();
    emit dismissed(m_message);
}

void showAppSnackBar(AppSnackBar& bar, const QObject* context, const QString& message,
                     AppSnackBarType::Value type, int durationMs)
{
    bar.show(context, message, type, durationMs);
}
