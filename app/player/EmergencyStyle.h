#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// How an emergency alert looks, from its fields alone: the colours of its severity, the icon of its
// kind, full screen or banner, and its title line.
class EmergencyStyle {
    Q_GADGET
public:
    enum class Icon { Warning, Flame, Evacuation, Shield, Thunderstorm, Medical };
    Q_ENUM(Icon)

    // The banner is red whatever the severity.
    static inline const QColor kBannerColor{220, 38, 38};
    static inline const QString kFooterText =
        QStringLiteral("نظام إدارة الطوارئ والسلامة العامة • اتبع مخارج الطوارئ فوراً");

    // Severity compared exactly: "critical" red, "warning" amber, anything else (also "Critical")
    // blue. The full-screen background runs from the bright colour to the dark one with the pulse.
    [[nodiscard]] static QColor brightColor(const QString& severity);
    [[nodiscard]] static QColor darkColor(const QString& severity);
    // The background at `pulse` (0 bright .. 1 dark).
    [[nodiscard]] static QColor blend(const QColor& bright, const QColor& dark, double pulse);
    // The kind in lower case: fire, evacuation, security, weather, medical; anything else a warning.
    [[nodiscard]] static Icon iconFor(const QString& alertType);
    // The drawing's key for the view ("flame", "evacuation", ...).
    [[nodiscard]] static QString iconKey(Icon icon);
    // Exactly "banner"; every other mode (the default is "fullscreen") covers the screen.
    [[nodiscard]] static bool isBanner(const QString& displayMode);
    [[nodiscard]] static QString titleLine(const QString& title);
};
