#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <functional>
#include <memory>

// A timer that runs on a Clock. Mirrors the parts of QTimer the player needs.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    explicit ClockTimer(Clock& clock, QObject* parent = nullptr);
    ~ClockTimer() override;

    void setInterval(int ms) { m_intervalMs = ms; }
    [[nodiscard]] int interval() const { return m_intervalMs; }
    void setSingleShot(bool singleShot) { m_singleShot = singleShot; }
    [[nodiscard]] bool isSingleShot() const { return m_singleShot; }

    void start();
    void start(int ms);
    void stop();
    [[nodiscard]] bool isActive() const;

    // Runs `action` once after `ms`, unless `context` is destroyed first.
    static void singleShot(Clock& clock, int ms, QObject* context, std::function<void()> action);

signals:
    void timeout();

private:
    std::unique_ptr<TimerBackend> m_backend;
    int m_intervalMs = 0;
    bool m_singleShot = false;
};
