#pragma once

#include "ui/Screen.h"

#include <QPointer>

class Clock;
class ClockTimer;
class PageStack;
class SplashAnimation;
class SplashLayout;

// The brand splash shown once per process start. After its duration it hands over to the first screen
// with a fade, replacing itself so the first screen is the only page.
class SplashScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString makerWebAddress READ makerWebAddress CONSTANT)
    Q_PROPERTY(QString brandName READ brandName CONSTANT)
    Q_PROPERTY(SplashAnimation* animation READ animation CONSTANT)
    Q_PROPERTY(SplashLayout* layout READ layout CONSTANT)
public:
    static constexpr int kDurationMs = 3200;

    SplashScreen(PageStack& pages, Screen* firstScreen, Clock& clock, QObject* parent = nullptr);
    ~SplashScreen() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/SplashScreenView.qml"));
    }
    [[nodiscard]] QString makerWebAddress() const;
    // The product's Arabic name, a deployment setting.
    [[nodiscard]] QString brandName() const;
    [[nodiscard]] SplashAnimation* animation() const { return m_animation; }
    [[nodiscard]] SplashLayout* layout() const { return m_layout; }

    // Starts both animation clocks and the hand-over countdown; the launcher calls it once the window
    // shows the splash.
    void start();
    void close() override;

signals:
    void handedOver();

private:
    void handOver();

    PageStack& m_pages;
    QPointer<Screen> m_firstScreen;
    ClockTimer* m_timer;
    SplashAnimation* m_animation;
    SplashLayout* m_layout;
};
