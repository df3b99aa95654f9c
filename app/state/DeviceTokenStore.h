#pragma once

#include <QObject>
#include <QString>
#include <functional>

class PreferenceStore;
class SecureStore;

// The device token the server issued at pairing. Lives in the secure store; a preference entry of the
// same key, left by an earlier installation, is honoured as a fallback and removed on clear.
class DeviceTokenStore : public QObject {
    Q_OBJECT
public:
    using TokenCallback = std::function<void(const QString& token)>;

    DeviceTokenStore(SecureStore& secureStore, PreferenceStore& preferences, QObject* parent = nullptr);

    // Callbacks run only while `context` is alive. An empty text means no token. A read overtaken by a
    // store or a clear answers with the token as that left it, never with what it read before.
    void readDeviceToken(QObject* context, TokenCallback done);
    void hasDeviceToken(QObject* context, std::function<void(bool)> done);
    void currentDeviceToken(QObject* context, TokenCallback done);
    // The in-memory copy only; empty until a read or store in this run.
    [[nodiscard]] QString cachedToken() const { return m_token; }

    // `done` runs once the secure store has answered (whatever it answered), and only while `context`
    // is alive: a job that may be gone by then passes itself.
    void storeDeviceToken(const QString& token, QObject* context, std::function<void()> done);
    void clearDeviceToken(QObject* context, std::function<void()> done);
    // As above for callbacks that guard themselves (or none): `done` runs whenever the store answers.
    void storeDeviceToken(const QString& token, std::function<void()> done = {});
    void clearDeviceToken(std::function<void()> done = {});

signals:
    // A new token (a new pairing) is in memory and on its way to the store.
    void tokenStored();
    void tokenCleared();

private:
    void remember(const QString& token);

    SecureStore& m_secureStore;
    PreferenceStore& m_preferences;
    QString m_token;
    // Counts stores and clears, so a read can tell that one came after it began.
    quint64 m_generation = 0;
    int m_clearsUnderWay = 0;
};
