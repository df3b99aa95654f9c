/*
 * Drives the card from one clock reading taken at construction: the frame timer calls tick, which
 * turns the elapsed time into a Frame, and the single-shot end timer calls finish, which fixes the
 * last Frame and runs the end callback. New content goes through setContent, which re-arms the end
 * timer against the unchanged start when the duration differs. Once m_finished is set, neither
 * late ticks nor new durations move the frame again.
 */
#include "items/announcement/AnnouncementCard.h"

#include "items/ItemViewRequest.h"
#include "items/announcement/AnnouncementCardLayout.h"
#include "items/announcement/AnnouncementIcon.h"
#include "platform/ClockTimer.h"
#include "ui/IntervalCurve.h"

#include <algorithm>
#include <utility>

namespace {
constexpr IntervalCurve kFadeIn(0.0, 1.0, 0.0, 0.15, CubicBezier::easeOut());
constexpr IntervalCurve kScale(0.94, 1.0, 0.0, 0.20, CubicBezier::easeOutCubic());
// Equals the end of kScale, the later of the two curves, so tick slows the frame timer only after
// both have settled. Move it along if either curve is made longer.
constexpr double kIntroEnd = 0.20;
} // namespace

QColor mixColor(const QColor& from, const QColor& to, double amount)
{
    const auto mix = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())),
                            static_cast<float>(mix(from.alphaF(), to.alphaF())));
}

AnnouncementCard::Frame AnnouncementCard::frameAt(double progress)
{
    Frame frame;
    frame.progress = std::clamp(progress, 0.0, 1.0);
    frame.fadeIn = kFadeIn.valueAt(frame.progress);
    frame.scale = kScale.valueAt(frame.progress);
    return frame;
}

AnnouncementCard::AnnouncementCard(QString identity, AnnouncementContent content, Clock& clock,
                                   std::function<void()> onEnded, QObject* parent)
    : ItemView(ItemViewKind::Announcement, std::move(identity), parent)
    , m_content(std::move(content))
    , m_clock(clock)
    , m_onEnded(std::move(onEnded))
    , m_layout(new AnnouncementCardLayout(this))
    , m_frameTimer(new ClockTimer(clock, this))
    , m_endTimer(new ClockTimer(clock, this))
    , m_startedAtMs(clock.monotonicMs())
    , m_frame(frameAt(0))
{
    m_endTimer->setSingleShot(true);
    connect(m_frameTimer, &ClockTimer::timeout, this, &AnnouncementCard::tick);
    connect(m_endTimer, &ClockTimer::timeout, this, &AnnouncementCard::finish);
    m_frameTimer->start(kIntroFrameMs);
    armEnd();
}

AnnouncementCard::~AnnouncementCard() = default;

void AnnouncementCard::update(const ItemViewRequest& request)
{
    setContent(AnnouncementContent::fromMap(request.sourceMap));
}

void AnnouncementCard::setContent(const AnnouncementContent& content)
{
    if (content == m_content)
        return;
    const bool durationChanged = content.durationSeconds() != m_content.durationSeconds();
    m_content = content;
    emit contentChanged();
    // The clock keeps its start; only its length follows the new duration.
    if (durationChanged && !m_finished) {
        armEnd();
        // The same elapsed time is now another fraction of the duration, so the frame is
        // recomputed at once: 6 s is 0.4 of 15 s but 0.2 of 30 s.
        tick();
    }
}

QString AnnouncementCard::iconKey() const
{
    return AnnouncementIcon::key(AnnouncementIcon::fromName(m_content.iconName()));
}

QColor AnnouncementCard::gradientCenterColor() const
{
    return mixColor(m_content.backgroundColor(), QColor(Qt::white), 0.08);
}

QColor AnnouncementCard::gradientEdgeColor() const
{
    return mixColor(m_content.backgroundColor(), QColor(Qt::black), 0.45);
}

void AnnouncementCard::armEnd()
{
    // Goes negative when a new duration is already over: cut to 10 s after 12 s have passed, it is
    // -2000, and the timer starts with 0.
    const qint64 remaining = durationMs() - (m_clock.monotonicMs() - m_startedAtMs);
    m_endTimer->start(static_cast<int>(std::max<qint64>(0, remaining)));
}

void AnnouncementCard::tick()
{
    if (m_finished)
        return;
    const double elapsed = static_cast<double>(m_clock.monotonicMs() - m_startedAtMs);
    // Content durations are at least one second, so the divisor is never zero; frameAt clamps a
    // late tick to 1.
    m_frame = frameAt(elapsed / durationMs());
    emit frameChanged();
    // The interval check keeps later ticks from restarting the timer each time. A 15 s card
    // switches after 3 s.
    if (m_frame.progress >= kIntroEnd && m_frameTimer->interval() != kBarFrameMs)
        m_frameTimer->start(kBarFrameMs);
}

void AnnouncementCard::finish()
{
    if (m_finished)
        return;
    // Set before the signals, so a handler that leads back into tick or finish returns early.
    m_finished = true;
    m_frameTimer->stop();
    m_frame = frameAt(1.0);
    emit frameChanged();
    emit finishedChanged();
    if (m_onEnded) {
        // Once only, even if the end action leads back here.
        const auto onEnded = std::exchange(m_onEnded, {});
        // Stays the last statement, so no member is read after the callback returns.
        onEnded();
    }
}
