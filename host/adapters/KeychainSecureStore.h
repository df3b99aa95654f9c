#pragma once

#include "platform/SecureStore.h"

// Credentials in the desktop keyring (the Secret Service on Linux) through QtKeychain. Only chosen
// when a Secret Service answers: QtKeychain does not check that itself, and without one every job
// fails.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("velquor"));

    void read(const QString& key, QObject* context, ReadCallback done) override;
    void write(const QString& key, const QString& value, QObject* context, WriteCallback done) override;
    void remove(const QString& key, QObject* context, WriteCallback done) override;

    [[nodiscard]] QString service() const { return m_service; }

private:
    QString m_service;
};
