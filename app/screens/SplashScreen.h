#pragma once

#include "shell/Screen.h"

#include <QPointer>

class Clock;
class ClockTimer;
class PageStack;

// The brand splash shown once per process start. After its duration it hands over to the first screen
// with a fade, replacing itself so the first screen is the only page.
class SplashScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString makerWebAddress READ makerWebAddress CONSTANT)
public:
    static constexpr int kDurationMs = 3200;

    SplashScreen(PageStack& pages, Screen* firstScreen, Clock& clock, QObject* parent = nullptr);
    ~SplashScreen() override;

    [[nodiscard]] QUrl viewUrl() const override { return moduleUrl(QStringLiteral("screens/SplashScreenView.qml")); }
    [[nodiscard]] QString makerWebAddress() const;

    void start();
    void close() override;

signals:
    void handedOver();

private:
    void handOver();

    PageStack& m_pages;
    QPointer<Screen> m_firstScreen;
    ClockTimer* m_timer;
};
