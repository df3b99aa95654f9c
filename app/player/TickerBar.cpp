#include "player/TickerBar.h"

#include "platform/ClockTimer.h"

TickerBar::TickerBar(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new ClockTimer(clock, this))
{
    connect(m_timer, &ClockTimer::timeout, this, &TickerBar::frame);
}

TickerBar::~TickerBar() = default;

bool TickerBar::isRunning() const
{
    return m_timer->isActive();
}

int TickerBar::frameIntervalMs() const
{
    return TickerMotion::frameIntervalMs(m_motion.speed());
}

void TickerBar::setStyle(const OverlayState::Ticker& style, bool atBottom)
{
    if (style == m_style && atBottom == m_atBottom)
        return;
    // Colours alone leave the text where it is.
    const bool moves = style.text != m_style.text || style.fontSize != m_style.fontSize ||
                       style.crossingSeconds != m_style.crossingSeconds ||
                       style.movesRight != m_style.movesRight || style.hasText != m_style.hasText;
    const bool looks = style.textColor != m_style.textColor;
    m_style = style;
    m_atBottom = atBottom;
    emit styleChanged();
    if (moves)
        restart();
    else if (looks)
        emit copiesChanged();
}

void TickerBar::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    restart();
}

void TickerBar::setScreenWidth(double width)
{
    if (width == m_screenWidth)
        return;
    m_screenWidth = width;
    emit measuresChanged();
    restart();
}

void TickerBar::setAreaWidth(double width)
{
    if (width == m_areaWidth)
        return;
    m_areaWidth = width;
    emit measuresChanged();
    restart();
}

void TickerBar::setTextWidth(double width)
{
    if (width == m_textWidth)
        return;
    m_textWidth = width;
    emit measuresChanged();
    restart();
}

void TickerBar::restart()
{
    m_timer->stop();
    const bool runs = m_shown && m_style.hasText && m_textWidth > 0 && m_areaWidth > 0 && m_screenWidth > 0;
    m_motion = runs
                   ? TickerMotion(m_textWidth, TickerMotion::speedFor(m_screenWidth, m_style.crossingSeconds),
                                  m_style.movesRight)
                   : TickerMotion();
    m_copies = m_motion.copiesFor(m_areaWidth);
    emit copiesChanged();
    m_startMs = m_clock.monotonicMs();
    frame();
    if (runs)
        m_timer->start(frameIntervalMs());
}

void TickerBar::frame()
{
    const double x = m_motion.rowXAt(static_cast<double>(m_clock.monotonicMs() - m_startMs), m_areaWidth);
    if (x == m_rowX)
        return;
    m_rowX = x;
    emit rowXChanged();
}

QVariantList TickerBar::copyModel() const
{
    const QVariantMap copy{{QStringLiteral("text"), m_style.text},
                           {QStringLiteral("color"), m_style.textColor},
                           {QStringLiteral("pixelSize"), m_style.fontSize}};
    return QVariantList(m_copies, copy);
}
