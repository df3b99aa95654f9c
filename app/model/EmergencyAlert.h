#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The alert of a screen in its emergency state. A default-constructed alert holds the defaults that the
// server may leave out.
class EmergencyAlert {
public:
    EmergencyAlert();
    EmergencyAlert(QString title, QString message, QString alertType, QString severity, QString displayMode,
                   bool soundAlarm);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] const QString& alertType() const { return m_alertType; }
    [[nodiscard]] const QString& severity() const { return m_severity; }
    [[nodiscard]] const QString& displayMode() const { return m_displayMode; }
    [[nodiscard]] bool soundAlarm() const { return m_soundAlarm; }

private:
    QString m_title;
    QString m_message;
    QString m_alertType;
    QString m_severity;
    QString m_displayMode;
    bool m_soundAlarm;
};

// Reads an active "emergency" object. Throws ModelTypeError when "sound_alarm" is not a boolean.
[[nodiscard]] EmergencyAlert parseEmergencyAlert(const nlohmann::ordered_json& emergency);
