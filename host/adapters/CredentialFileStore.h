#pragma once

#include "platform/SecureStore.h"

#include <QHash>

// The credential store for machines without a working keyring: one JSON file readable by its owner
// only (0600) in a directory only the owner may enter (0700). It lives under the user's configuration
// directory, never under the application data directory, which clearing the media cache empties.
// The file is small, so every operation reads it anew and saves it whole, atomically.
class CredentialFileStore : public SecureStore {
public:
    // An empty directory means "credentials" in the user's configuration directory for this application.
    explicit CredentialFileStore(QString directory = {});

    void read(const QString& key, QObject* context, ReadCallback done) override;
    void write(const QString& key, const QString& value, QObject* context, WriteCallback done) override;
    void remove(const QString& key, QObject* context, WriteCallback done) override;

    [[nodiscard]] QString directory() const { return m_directory; }
    [[nodiscard]] QString filePath() const;

private:
    // Nothing when the file exists but cannot be read or understood; `damaged` tells the second case.
    [[nodiscard]] std::optional<QHash<QString, QString>> load(bool* damaged = nullptr) const;
    bool save(const QHash<QString, QString>& values) const;
    bool prepareDirectory() const;
    bool change(const QString& key, const std::optional<QString>& value) const;

    QString m_directory;
};
