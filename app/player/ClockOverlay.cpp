#include "player/ClockOverlay.h"

#include "platform/ClockTimer.h"
#include "player/ClockText.h"

ClockOverlay::ClockOverlay(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new ClockTimer(clock, this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &ClockOverlay::tick);
}

ClockOverlay::~ClockOverlay() = default;

bool ClockOverlay::isTicking() const
{
    return m_timer->isActive();
}

void ClockOverlay::setStyle(const OverlayState::Clock& style)
{
    if (style == m_style)
        return;
    const bool formatChanged = style.twentyFourHour != m_style.twentyFourHour;
    m_style = style;
    emit styleChanged();
    if (formatChanged && m_shown)
        updateTexts();
}

void ClockOverlay::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        tick();
    } else {
        m_timer->stop();
    }
}

void ClockOverlay::tick()
{
    if (!m_shown)
        return;
    updateTexts();
    const int intoSecond = m_clock.currentDateTime().time().msec();
    m_timer->start(1000 - intoSecond + kPastTheSecondMs);
}

void ClockOverlay::updateTexts()
{
    const QDateTime now = m_clock.currentDateTime();
    QString time = ClockText::time(now.time(), m_style.twentyFourHour);
    QString date = ClockText::date(now.date());
    if (time == m_timeText && date == m_dateText)
        return;
    m_timeText = std::move(time);
    m_dateText = std::move(date);
    emit textChanged();
}
