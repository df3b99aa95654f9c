/*
 * Keeps secrets in a hash and queues its answers, so a callback never runs inside the call that
 * asked for it. Writes and removes share change(), which applies, defers or holds them, and
 * deliver() queues the answer unless the change is held. put() and stored() skip all that, for
 * setting up and checking.
 */
#pragma once

#include "platform/SecureStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <utility>

// Secure store for tests. Answers on the next event-loop turn, like the real keyring; can be told to
// fail reads or writes.
class FakeSecureStore : public SecureStore {
public:
    void read(const QString& key, QObject* context, ReadCallback done) override
    {
        ++readCount;
        ReadResult result;
        // Outcome and value are fixed now, not on delivery, so a later change does not alter an
        // answer already queued. A missing key is still a successful read.
        result.ok = !failReads;
        if (result.ok && m_values.contains(key))
            result.value = m_values.value(key);
        deliver(context, [done = std::move(done), result] { done(result); });
    }
    void write(const QString& key, const QString& value, QObject* context, WriteCallback done) override
    {
        change([this, key, value] { m_values.insert(key, value); }, context, std::move(done));
    }
    void remove(const QString& key, QObject* context, WriteCallback done) override
    {
        change([this, key] { m_values.remove(key); }, context, std::move(done));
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
    // Writes and removes take effect only when they answer, as a keyring's jobs do; a read in between
    // still sees the old value.
    bool deferWrites = false;
    // Writes and removes wait, unanswered, until releaseHeld().
    bool holdWrites = false;
    int readCount = 0;

    [[nodiscard]] int heldCount() const { return static_cast<int>(m_held.size()); }
    void releaseHeld()
    {
        // Emptied first, so the list is not altered while its entries run.
        const QList<std::function<void()>> held = std::exchange(m_held, {});
        for (const auto& answer : held)
            answer();
    }

private:
    void change(std::function<void()> apply, QObject* context, WriteCallback done)
    {
        if (holdWrites) {
            m_held.append([this, apply = std::move(apply), context = QPointer<QObject>(context),
                           hadContext = context != nullptr, done = std::move(done)]() mutable {
                // A held change whose context has gone is dropped whole: neither applied nor
                // answered.
                if (hadContext && !context)
                    return;
                // Lifted just for this call, or change() would hold the entry again. Callbacks run
                // on a later turn, so writes they start are held once more.
                holdWrites = false;
                change(std::move(apply), context, std::move(done));
                holdWrites = true;
            });
            return;
        }
        const bool ok = !failWrites;
        if (ok && !deferWrites)
            apply();
        deliver(context, [done = std::move(done), ok, deferred = deferWrites, apply = std::move(apply)] {
            // Runs within the delivered call, so a deferred change is also lost if its context
            // goes first.
            if (ok && deferred)
                apply();
            done(ok);
        });
    }

    static void deliver(QObject* context, std::function<void()> call)
    {
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(),
            [guard, hadContext = context != nullptr, call = std::move(call)] {
                // Without a context the call goes through the application object and runs
                // regardless; with one, it must still be alive.
                if (!hadContext || guard)
                    call();
            },
            Qt::QueuedConnection);
    }

    QHash<QString, QString> m_values;
    QList<std::function<void()>> m_held;
};
