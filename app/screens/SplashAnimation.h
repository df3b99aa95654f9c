#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;

// The two clocks of the brand animation and every value derived from them. The timeline runs once from
// 0 to 1 in two seconds; the ambient value swings 0 → 1 → 0 every 4.8 s for as long as the splash is
// shown. The view only draws these values.
class SplashAnimation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the splash screen")
    Q_PROPERTY(double timeline READ timeline NOTIFY frameChanged)
    Q_PROPERTY(double ambient READ ambient NOTIFY frameChanged)
    Q_PROPERTY(double logoScale READ logoScale NOTIFY frameChanged)
    Q_PROPERTY(double logoOpacity READ logoOpacity NOTIFY frameChanged)
    Q_PROPERTY(double glowStrength READ glowStrength NOTIFY frameChanged)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY frameChanged)
    Q_PROPERTY(double glowGrowth READ glowGrowth NOTIFY frameChanged)
    Q_PROPERTY(double brandOffset READ brandOffset NOTIFY frameChanged)
    Q_PROPERTY(double brandOpacity READ brandOpacity NOTIFY frameChanged)
    Q_PROPERTY(double subtitleOffset READ subtitleOffset NOTIFY frameChanged)
    Q_PROPERTY(double subtitleOpacity READ subtitleOpacity NOTIFY frameChanged)
    Q_PROPERTY(double footerOffset READ footerOffset NOTIFY frameChanged)
    Q_PROPERTY(double footerOpacity READ footerOpacity NOTIFY frameChanged)
    Q_PROPERTY(double progress READ progress NOTIFY frameChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
public:
    static constexpr int kTimelineMs = 2000;
    static constexpr int kAmbientHalfPeriodMs = 2400;
    // About one frame of a 60 Hz display.
    static constexpr int kFrameMs = 16;

    // Every value of one instant of the animation.
    struct Frame {
        double timeline = 0;
        double ambient = 0;
        double logoScale = 0; // includes the ambient pulse
        double logoOpacity = 0;
        double glowStrength = 0;
        double glowOpacity = 0; // strength × (0.35 + 0.18 × ambient), within 0..1
        double glowGrowth = 0;  // extra glow diameter from the ambient value
        double brandOffset = 0; // points, downwards
        double brandOpacity = 0;
        double subtitleOffset = 0;
        double subtitleOpacity = 0; // also the separator's
        double footerOffset = 0;
        double footerOpacity = 0;
        double progress = 0;
    };

    explicit SplashAnimation(Clock& clock, QObject* parent = nullptr);
    ~SplashAnimation() override;

    // The animation `elapsedMs` after both clocks started.
    [[nodiscard]] static Frame frameAt(qint64 elapsedMs);

    void start();
    void stop();
    [[nodiscard]] bool isRunning() const;

    [[nodiscard]] const Frame& frame() const { return m_frame; }
    [[nodiscard]] double timeline() const { return m_frame.timeline; }
    [[nodiscard]] double ambient() const { return m_frame.ambient; }
    [[nodiscard]] double logoScale() const { return m_frame.logoScale; }
    [[nodiscard]] double logoOpacity() const { return m_frame.logoOpacity; }
    [[nodiscard]] double glowStrength() const { return m_frame.glowStrength; }
    [[nodiscard]] double glowOpacity() const { return m_frame.glowOpacity; }
    [[nodiscard]] double glowGrowth() const { return m_frame.glowGrowth; }
    [[nodiscard]] double brandOffset() const { return m_frame.brandOffset; }
    [[nodiscard]] double brandOpacity() const { return m_frame.brandOpacity; }
    [[nodiscard]] double subtitleOffset() const { return m_frame.subtitleOffset; }
    [[nodiscard]] double subtitleOpacity() const { return m_frame.subtitleOpacity; }
    [[nodiscard]] double footerOffset() const { return m_frame.footerOffset; }
    [[nodiscard]] double footerOpacity() const { return m_frame.footerOpacity; }
    [[nodiscard]] double progress() const { return m_frame.progress; }

signals:
    void frameChanged();
    void runningChanged();

private:
    void tick();

    Clock& m_clock;
    ClockTimer* m_frameTimer;
    qint64 m_startedAtMs = 0;
    Frame m_frame = frameAt(0);
};
