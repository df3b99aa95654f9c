#pragma once

#include "platform/SecureStore.h"

#include <QDBusConnection>
#include <QString>
#include <memory>

// Chooses, once at start-up, where credentials live: the desktop keyring when a Secret Service on the
// session bus can take them without asking anyone, otherwise the owner-only credential file. An
// unattended display has nobody to type a keyring password, so a keyring that would prompt (no default
// collection yet, or a locked one) counts as absent.
class SecureStoreSelector {
public:
    enum class Choice { Keyring, CredentialFile };
    struct Decision {
        Choice choice = Choice::CredentialFile;
        QString reason;
    };

    // Asks `bus` with short blocking calls (no event loop runs meanwhile); may start an activatable
    // Secret Service.
    [[nodiscard]] static Decision probe(const QDBusConnection& bus);

    // The store for this process; logs which one and why.
    [[nodiscard]] static std::unique_ptr<SecureStore>
    create(const QString& keyringService = QStringLiteral("velquor"), const QString& credentialDirectory = {},
           const QDBusConnection& bus = QDBusConnection::sessionBus());
};
