/*
 * Maps the text fields of an alert to colours, an icon and a title line, using no state of its
 * own. Severity and display mode are compared as written, the alert type in lower case, and
 * unknown values end in a default, so there is no failure to handle.
 */
#include "player/EmergencyStyle.h"

#include <algorithm>

QColor EmergencyStyle::brightColor(const QString& severity)
{
    if (severity == u"critical")
        return {220, 38, 38};
    if (severity == u"warning")
        return {217, 119, 6};
    return {37, 99, 235};
}

// Tests the same severities as brightColor(): one added to only one of the two would make the
// background run between unrelated colours.
QColor EmergencyStyle::darkColor(const QString& severity)
{
    if (severity == u"critical")
        return {69, 10, 10};
    if (severity == u"warning")
        return {69, 26, 3};
    return {30, 58, 138};
}

QColor EmergencyStyle::blend(const QColor& bright, const QColor& dark, double pulse)
{
    // Keeps the mix between the two colours. For "critical" at pulse 0.5, red is 220 + (69 - 220)
    // × 0.5 = 144.5 of 255.
    const double t = std::clamp(pulse, 0.0, 1.0);
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(static_cast<float>(mix(bright.redF(), dark.redF())),
                            static_cast<float>(mix(bright.greenF(), dark.greenF())),
                            static_cast<float>(mix(bright.blueF(), dark.blueF())),
                            static_cast<float>(mix(bright.alphaF(), dark.alphaF())));
}

EmergencyStyle::Icon EmergencyStyle::iconFor(const QString& alertType)
{
    const QString kind = alertType.toLower();
    if (kind == u"fire")
        return Icon::Flame;
    if (kind == u"evacuation")
        return Icon::Evacuation;
    if (kind == u"security")
        return Icon::Shield;
    if (kind == u"weather")
        return Icon::Thunderstorm;
    if (kind == u"medical")
        return Icon::Medical;
    return Icon::Warning;
}

QString EmergencyStyle::iconKey(Icon icon)
{
    switch (icon) {
    case Icon::Flame:
        return QStringLiteral("flame");
    case Icon::Evacuation:
        return QStringLiteral("evacuation");
    case Icon::Shield:
        return QStringLiteral("shield");
    case Icon::Thunderstorm:
        return QStringLiteral("thunderstorm");
    case Icon::Medical:
        return QStringLiteral("medical");
    // Shares the return below, which also answers for a value outside the enum. Without a default
    // label, a compiler can warn when Icon gains a value.
    case Icon::Warning:
        break;
    }
    return QStringLiteral("warning");
}

bool EmergencyStyle::isBanner(const QString& displayMode)
{
    return displayMode == u"banner";
}

QString EmergencyStyle::titleLine(const QString& title)
{
    return QStringLiteral("🚨 ") + title + QStringLiteral(" 🚨");
}
