#include "adapters/SecureStoreSelector.h"

#include "adapters/CredentialFileStore.h"
#include "adapters/KeychainSecureStore.h"
#include "foundation/Log.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

constexpr auto kTag = u"SecureStore";

const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString kBusName = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");

// Long enough for the bus to start an activatable keyring daemon, short enough not to stall start-up
// on a bus that hangs.
constexpr int kActivationTimeoutMs = 5000;
constexpr int kBusTimeoutMs = 2000;

QDBusMessage callBus(const QDBusConnection& bus, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kBusName, kBusPath, kBusName, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kBusTimeoutMs);
}

bool secretServiceKnown(const QDBusConnection& bus)
{
    const QDBusMessage owner = callBus(bus, QStringLiteral("NameHasOwner"), {kSecretsName});
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
        return true;
    const QDBusMessage activatable = callBus(bus, QStringLiteral("ListActivatableNames"), {});
    return activatable.type() == QDBusMessage::ReplyMessage &&
           activatable.arguments().value(0).toStringList().contains(kSecretsName);
}

} // namespace

SecureStoreSelector::Decision SecureStoreSelector::probe(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return {Choice::CredentialFile, QStringLiteral("no session D-Bus")};
    if (!secretServiceKnown(bus))
        return {Choice::CredentialFile, QStringLiteral("no Secret Service on the session D-Bus")};

    QDBusMessage readAlias = QDBusMessage::createMethodCall(kSecretsName, kSecretsPath,
                                                            QStringLiteral("org.freedesktop.Secret.Service"),
                                                            QStringLiteral("ReadAlias"));
    readAlias.setArguments({QStringLiteral("default")});
    const QDBusMessage alias = bus.call(readAlias, QDBus::Block, kActivationTimeoutMs);
    if (alias.type() != QDBusMessage::ReplyMessage)
        return {Choice::CredentialFile,
                QStringLiteral("the Secret Service did not answer (%1)").arg(alias.errorName())};
    const QString collection = alias.arguments().value(0).value<QDBusObjectPath>().path();
    if (collection.isEmpty() || collection == u"/")
        return {Choice::CredentialFile, QStringLiteral("the keyring has no default collection")};

    QDBusMessage getLocked = QDBusMessage::createMethodCall(
        kSecretsName, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    getLocked.setArguments({QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    const QDBusMessage locked = bus.call(getLocked, QDBus::Block, kBusTimeoutMs);
    if (locked.type() != QDBusMessage::ReplyMessage)
        return {Choice::CredentialFile,
                QStringLiteral("the default keyring did not answer (%1)").arg(locked.errorName())};
    if (locked.arguments().value(0).value<QDBusVariant>().variant().toBool())
        return {Choice::CredentialFile, QStringLiteral("the default keyring is locked")};
    return {Choice::Keyring, QStringLiteral("the Secret Service answered with an unlocked default keyring")};
}

std::unique_ptr<SecureStore> SecureStoreSelector::create(const QString& keyringService,
                                                         const QString& credentialDirectory,
                                                         const QDBusConnection& bus)
{
    const Decision decision = probe(bus);
    if (decision.choice == Choice::Keyring) {
        Log::write(kTag, QStringLiteral("credentials in the system keyring: %1").arg(decision.reason));
        return std::make_unique<KeychainSecureStore>(keyringService);
    }
    auto store = std::make_unique<CredentialFileStore>(credentialDirectory);
    Log::write(
        kTag,
        QStringLiteral("credentials in the owner-only file %1: %2").arg(store->filePath(), decision.reason));
    return store;
}
