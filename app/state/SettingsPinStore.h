#pragma once

#include <QObject>
#include <QString>

#include <functional>

class PreferenceStore;
class SecureStore;

// The 4-character settings PIN that guards the settings panel.
class SettingsPinStore : public QObject {
    Q_OBJECT
public:
    SettingsPinStore(SecureStore& secureStore, PreferenceStore& preferences, QString fallbackPin,
                     QObject* parent = nullptr);

    // Callbacks run only while `context` is alive.
    void readPin(QObject* context, std::function<void(const QString& pin)> done);
    void verifyPin(const QString& entered, QObject* context, std::function<void(bool)> done);
    void changePin(const QString& oldPin, const QString& newPin, QObject* context,
                   std::function<void(bool)> done);
    void storePin(const QString& pin, std::function<void()> done = {});

    [[nodiscard]] static bool isWellFormed(const QString& pin) { return pin.trimmed().size() == 4; }

private:
    SecureStore& m_secureStore;
    PreferenceStore& m_preferences;
    QString m_fallbackPin;
};
