#include "state/DeviceIdentity.h"

void DeviceIdentity::setAppVersionText(const QString& text)
{
    if (text == m_appVersionText)
        return;
    m_appVersionText = text;
    emit appVersionTextChanged();
}

void DeviceIdentity::setDeviceUuid(const QString& uuid)
{
    if (uuid == m_deviceUuid)
        return;
    m_deviceUuid = uuid;
    emit deviceUuidChanged();
}
