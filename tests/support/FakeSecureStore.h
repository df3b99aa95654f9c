#pragma once

#include "platform/SecureStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

// Secure store for tests. Answers on the next event-loop turn, like the real keyring; can be told to
// fail reads or writes.
class FakeSecureStore : public SecureStore {
public:
    void read(const QString& key, QObject* context, ReadCallback done) override
    {
        ++readCount;
        ReadResult result;
        result.ok = !failReads;
        if (result.ok && m_values.contains(key))
            result.value = m_values.value(key);
        deliver(context, [done = std::move(done), result] { done(result); });
    }
    void write(const QString& key, const QString& value, QObject* context, WriteCallback done) override
    {
        if (!failWrites)
            m_values.insert(key, value);
        deliver(context, [done = std::move(done), ok = !failWrites] { done(ok); });
    }
    void remove(const QString& key, QObject* context, WriteCallback done) override
    {
        if (!failWrites)
            m_values.remove(key);
        deliver(context, [done = std::move(done), ok = !failWrites] { done(ok); });
    }

    void put(const QString& key, const QString& value) { m_values.insert(key, value); }
    [[nodiscard]] std::optional<QString> stored(const QString& key) const
    {
        if (!m_values.contains(key))
            return std::nullopt;
        return m_values.value(key);
    }

    bool failReads = false;
    bool failWrites = false;
    int readCount = 0;

private:
    static void deliver(QObject* context, std::function<void()> call)
    {
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(),
            [guard, hadContext = context != nullptr, call = std::move(call)] {
                if (!hadContext || guard)
                    call();
            },
            Qt::QueuedConnection);
    }

    QHash<QString, QString> m_values;
};
