#include "platform/ClockTimer.h"

ClockTimer::ClockTimer(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_backend(clock.createTimerBackend([this] { emit timeout(); }))
{
}

ClockTimer::~ClockTimer() = default;

void ClockTimer::start()
{
    m_backend->start(m_intervalMs, m_singleShot);
}

void ClockTimer::start(int ms)
{
    m_intervalMs = ms;
    start();
}

void ClockTimer::stop()
{
    m_backend->stop();
}

bool ClockTimer::isActive() const
{
    return m_backend->isActive();
}

void ClockTimer::singleShot(Clock& clock, int ms, QObject* context, std::function<void()> action)
{
    auto* timer = new ClockTimer(clock, context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(ms);
}
