#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The process-wide facts that identify this display to the server: the running version text
// ("2.4.1+57") and the device identifier. Both are empty until known.
class DeviceIdentity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created at start-up")
    Q_PROPERTY(QString appVersionText READ appVersionText NOTIFY appVersionTextChanged)
    Q_PROPERTY(QString deviceUuid READ deviceUuid NOTIFY deviceUuidChanged)
public:
    using QObject::QObject;

    [[nodiscard]] QString appVersionText() const { return m_appVersionText; }
    [[nodiscard]] QString deviceUuid() const { return m_deviceUuid; }

    void setAppVersionText(const QString& text);
    void setDeviceUuid(const QString& uuid);

signals:
    void appVersionTextChanged();
    void deviceUuidChanged();

private:
    QString m_appVersionText;
    QString m_deviceUuid;
};
