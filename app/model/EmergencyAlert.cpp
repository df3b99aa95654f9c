#include "model/EmergencyAlert.h"

#include "model/ValueCoercion.h"

#include <utility>

using namespace Qt::StringLiterals;

EmergencyAlert::EmergencyAlert()
    : EmergencyAlert(u"حالة طوارئ قصوى"_s, QString(), u"general"_s, u"critical"_s, u"fullscreen"_s, true)
{
}

EmergencyAlert::EmergencyAlert(QString title, QString message, QString alertType, QString severity,
                               QString displayMode, bool soundAlarm)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_alertType(std::move(alertType))
    , m_severity(std::move(severity))
    , m_displayMode(std::move(displayMode))
    , m_soundAlarm(soundAlarm)
{
}

EmergencyAlert parseEmergencyAlert(const nlohmann::ordered_json& emergency)
{
    const auto* object = asObject(&emergency);
    const EmergencyAlert defaults;
    return EmergencyAlert(
        textMember(object, "title", defaults.title()), textMember(object, "message", defaults.message()),
        textMember(object, "alert_type", defaults.alertType()),
        textMember(object, "severity", defaults.severity()),
        textMember(object, "display_mode", defaults.displayMode()),
        strictBoolMember(object, "sound_alarm", defaults.soundAlarm(), u"emergency.sound_alarm"_s));
}
