#include "state/SettingsPinStore.h"

#include "foundation/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/SecureStore.h"
#include "state/PreferenceKeys.h"

#include <QPointer>

SettingsPinStore::SettingsPinStore(SecureStore& secureStore, PreferenceStore& preferences,
                                   QString fallbackPin, QObject* parent)
    : QObject(parent)
    , m_secureStore(secureStore)
    , m_preferences(preferences)
    , m_fallbackPin(std::move(fallbackPin))
{
    Log::addSecret(m_fallbackPin);
}

void SettingsPinStore::readPin(QObject* context, std::function<void(const QString&)> done)
{
    QPointer<QObject> guard(context);
    m_secureStore.read(PreferenceKeys::settingsPin, this,
                       [this, guard, done = std::move(done)](const SecureStore::ReadResult& result) {
                           QString pin;
                           if (result.ok && result.value && isWellFormed(*result.value)) {
                               pin = result.value->trimmed();
                           } else if (const auto stored = m_preferences.value(PreferenceKeys::settingsPin);
                                      stored && isWellFormed(stored->toString())) {
                               pin = stored->toString().trimmed();
                           } else {
                               pin = m_fallbackPin;
                           }
                           Log::addSecret(pin);
                           if (guard)
                               done(pin);
                       });
}

void SettingsPinStore::verifyPin(const QString& entered, QObject* context, std::function<void(bool)> done)
{
    const QString candidate = entered.trimmed();
    readPin(context, [candidate, done = std::move(done)](const QString& pin) { done(candidate == pin); });
}

void SettingsPinStore::changePin(const QString& oldPin, const QString& newPin, QObject* context,
                                 std::function<void(bool)> done)
{
    QPointer<QObject> guard(context);
    verifyPin(oldPin, this, [this, newPin, guard, done = std::move(done)](bool verified) {
        if (!verified || !isWellFormed(newPin)) {
            if (guard)
                done(false);
            return;
        }
        storePin(newPin, [guard, done] {
            Log::write(u"Settings", QStringLiteral("Setting changed: settings PIN"));
            if (guard)
                done(true);
        });
    });
}

void SettingsPinStore::storePin(const QString& pin, std::function<void()> done)
{
    const QString trimmed = pin.trimmed();
    if (!isWellFormed(trimmed)) {
        if (done)
            done();
        return;
    }
    Log::addSecret(trimmed);
    // A failed write is dropped; the old PIN then stays in force.
    m_secureStore.write(PreferenceKeys::settingsPin, trimmed, this, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}
