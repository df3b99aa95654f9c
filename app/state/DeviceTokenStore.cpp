#include "state/DeviceTokenStore.h"

#include "foundation/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/SecureStore.h"
#include "state/PreferenceKeys.h"

#include <QPointer>

DeviceTokenStore::DeviceTokenStore(SecureStore& secureStore, PreferenceStore& preferences, QObject* parent)
    : QObject(parent)
    , m_secureStore(secureStore)
    , m_preferences(preferences)
{
}

void DeviceTokenStore::readDeviceToken(QObject* context, TokenCallback done)
{
    QPointer<QObject> guard(context);
    const quint64 generation = m_generation;
    // A read that begins while a clear is still on its way to the store may see the old token there.
    const bool clearUnderWay = m_clearsUnderWay > 0;
    m_secureStore.read(PreferenceKeys::deviceToken, this,
                       [this, guard, generation, clearUnderWay,
                        done = std::move(done)](const SecureStore::ReadResult& result) {
                           // A store or a clear since the read began has the last word: what the read
                           // found is dropped, and the caller gets the token as it is now.
                           if (clearUnderWay || generation != m_generation) {
                               if (guard)
                                   done(m_token);
                               return;
                           }
                           if (result.ok && result.value && !result.value->isEmpty()) {
                               remember(*result.value);
                               if (guard)
                                   done(*result.value);
                               return;
                           }
                           const auto fallback = m_preferences.value(PreferenceKeys::deviceToken);
                           const QString token = fallback ? fallback->toString() : QString();
                           if (!token.isEmpty())
                               remember(token);
                           if (guard)
                               done(token);
                       });
}

void DeviceTokenStore::hasDeviceToken(QObject* context, std::function<void(bool)> done)
{
    readDeviceToken(context, [done = std::move(done)](const QString& token) { done(!token.isEmpty()); });
}

void DeviceTokenStore::currentDeviceToken(QObject* context, TokenCallback done)
{
    if (!m_token.isEmpty()) {
        done(m_token);
        return;
    }
    readDeviceToken(context, std::move(done));
}

void DeviceTokenStore::storeDeviceToken(const QString& token, QObject* context, std::function<void()> done)
{
    storeDeviceToken(token, [guard = QPointer<QObject>(context), done = std::move(done)] {
        if (guard && done)
            done();
    });
}

void DeviceTokenStore::clearDeviceToken(QObject* context, std::function<void()> done)
{
    clearDeviceToken([guard = QPointer<QObject>(context), done = std::move(done)] {
        if (guard && done)
            done();
    });
}

void DeviceTokenStore::storeDeviceToken(const QString& token, std::function<void()> done)
{
    ++m_generation;
    remember(token);
    emit tokenStored();
    // A failed write is not reported: the token then lasts for this run only.
    m_secureStore.write(PreferenceKeys::deviceToken, token, this, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void DeviceTokenStore::clearDeviceToken(std::function<void()> done)
{
    // The in-memory copy goes first, so no request issued from now on carries the old token.
    ++m_generation;
    ++m_clearsUnderWay;
    m_token.clear();
    m_secureStore.remove(PreferenceKeys::deviceToken, this, [this, done = std::move(done)](bool) {
        --m_clearsUnderWay;
        m_preferences.remove(PreferenceKeys::deviceToken);
        emit tokenCleared();
        if (done)
            done();
    });
}

void DeviceTokenStore::remember(const QString& token)
{
    m_token = token;
    Log::addSecret(token);
}
