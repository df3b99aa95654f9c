#pragma once

#include "ui/AppSnackBarType.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;
class PageStack;

// The root's one message area: a floating bar that shows one message at a time. A new message dismisses
// the one on screen and gets its full duration.
class AppSnackBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the root application")
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY changed)
    Q_PROPERTY(QColor frameColor READ frameColor NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    static constexpr int kDefaultDurationMs = 3000;

    AppSnackBar(const PageStack& pages, Clock& clock, QObject* parent = nullptr);

    // Shows `message` when `context` is a screen on the page stack; otherwise does nothing.
    void show(const QObject* context, const QString& message, AppSnackBarType::Value type,
              int durationMs = kDefaultDurationMs);
    Q_INVOKABLE void hide();

    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] AppSnackBarType::Value type() const { return m_type; }
    [[nodiscard]] QString icon() const { return AppSnackBarType::look(m_type).icon; }
    [[nodiscard]] QColor iconColor() const { return AppSnackBarType::look(m_type).iconColor; }
    [[nodiscard]] QColor frameColor() const { return AppSnackBarType::look(m_type).frameColor; }
    [[nodiscard]] QColor background() const { return AppSnackBarType::look(m_type).background; }
    // Grows with every message shown, so the view can restart its entry animation.
    [[nodiscard]] int serial() const { return m_serial; }

signals:
    void changed();
    void dismissed(const QString& message);

private:
    const PageStack& m_pages;
    ClockTimer* m_timer;
    bool m_shown = false;
    QString m_message;
    AppSnackBarType::Value m_type = AppSnackBarType::Info;
    int m_serial = 0;
};

// The one way screens show a short floating message.
void showAppSnackBar(AppSnackBar& bar, const QObject* context, const QString& message,
                     AppSnackBarType::Value type, int durationMs = AppSnackBar::kDefaultDurationMs);
