#include "LogCapture.h"
#include "PrivateSessionBus.h"
#include "TestProfile.h"
#include "adapters/CredentialFileStore.h"
#include "adapters/KeychainSecureStore.h"
#include "adapters/SecureStoreSelector.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

enum class Keyring { None, WithoutCollection, Unlocked, Locked };

// A gnome-keyring-daemon of the test's own on the private bus, keeping its keyrings in `dataHome`.
class KeyringDaemon {
public:
    KeyringDaemon(const PrivateSessionBus& bus, const QString& dataHome, bool unlock)
    {
        const QString runtime = dataHome + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_process.setProcessEnvironment(env);
        QStringList arguments{QStringLiteral("--components=secrets"), QStringLiteral("--foreground")};
        if (unlock)
            arguments.prepend(QStringLiteral("--unlock"));
        m_process.start(QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")), arguments);
        m_process.waitForStarted(5000);
        if (unlock)
            m_process.write("keyring-test-password");
        m_process.closeWriteChannel();
    }
    ~KeyringDaemon()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

private:
    QProcess m_process;
};

std::optional<SecureStore::ReadResult> readNow(SecureStore& store, const QString& key)
{
    std::optional<SecureStore::ReadResult> result;
    QObject context;
    store.read(key, &context, [&](const SecureStore::ReadResult& r) { result = r; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000); }();
    return result;
}

std::optional<bool> changeNow(SecureStore& store, const QString& key, const std::optional<QString>& value)
{
    std::optional<bool> ok;
    QObject context;
    auto done = [&](bool success) { ok = success; };
    if (value)
        store.write(key, *value, &context, done);
    else
        store.remove(key, &context, done);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 10000); }();
    return ok;
}

} // namespace

Q_DECLARE_METATYPE(Keyring)

// The keyring is only used when it can take secrets without a password prompt; everything here runs
// against private D-Bus and keyring daemons, never the user's session.
class tst_SecureStoreSelector : public QObject {
    Q_OBJECT

private:
    TestProfile m_profile;
    std::unique_ptr<PrivateSessionBus> m_bus;

    [[nodiscard]] bool keyringAvailable() const
    {
        return m_bus && m_bus->isRunning() &&
               !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
    }

private slots:
    void initTestCase()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        // QtKeychain reaches the keyring through the process's session bus, so that must be ours.
        if (m_bus->isRunning())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velquor-test-bus");
    }

    void withoutABusTheFileIsUsed()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                            QStringLiteral("absent"));
        QVERIFY(!bus.isConnected());
        LogCapture log;
        const auto store = SecureStoreSelector::create(QStringLiteral("velquor-test"),
                                                       m_profile.path() + QStringLiteral("/creds"), bus);
        QVERIFY(dynamic_cast<CredentialFileStore*>(store.get()));
        QVERIFY(log.anyContains(QStringLiteral("no session D-Bus")));
    }

    void keyringIsUsedOnlyWhenItNeedsNoPrompt_data()
    {
        QTest::addColumn<Keyring>("keyring");
        QTest::addColumn<bool>("expectKeyring");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bus without a Secret Service")
            << Keyring::None << false << QStringLiteral("no Secret Service");
        QTest::newRow("fresh keyring without default collection")
            << Keyring::WithoutCollection << false << QStringLiteral("no default collection");
        QTest::newRow("unlocked login keyring") << Keyring::Unlocked << true << QStringLiteral("unlocked");
        QTest::newRow("locked login keyring") << Keyring::Locked << false << QStringLiteral("locked");
    }
    void keyringIsUsedOnlyWhenItNeedsNoPrompt()
    {
        QFETCH(Keyring, keyring);
        QFETCH(bool, expectKeyring);
        QFETCH(QString, reason);
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon is not installed");
        if (keyring != Keyring::None && !keyringAvailable())
            QSKIP("gnome-keyring-daemon is not installed");

        const QString dataHome =
            QDir(m_profile.path()).filePath(QString::fromLatin1(QTest::currentDataTag()));
        std::unique_ptr<KeyringDaemon> daemon;
        if (keyring == Keyring::Locked) {
            // A login keyring exists from an earlier session, and nobody unlocked it in this one.
            KeyringDaemon earlier(*m_bus, dataHome, true);
            QTRY_VERIFY_WITH_TIMEOUT(m_bus->hasOwner(kSecrets), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_bus->hasOwner(kSecrets), 10000);
        if (keyring != Keyring::None) {
            daemon = std::make_unique<KeyringDaemon>(*m_bus, dataHome, keyring == Keyring::Unlocked);
            QTRY_VERIFY_WITH_TIMEOUT(m_bus->hasOwner(kSecrets), 10000);
        }

        const SecureStoreSelector::Decision decision =
            SecureStoreSelector::probe(m_bus->connect(QStringLiteral("probe")));
        QVERIFY2(decision.reason.contains(reason), qPrintable(decision.reason));
        QCOMPARE(decision.choice == SecureStoreSelector::Choice::Keyring, expectKeyring);
    }

    void keyringKeepsRemovesAndAnswersOnlyLiveContexts()
    {
        if (!keyringAvailable())
            QSKIP("dbus-daemon or gnome-keyring-daemon is not installed");
        QTRY_VERIFY_WITH_TIMEOUT(!m_bus->hasOwner(kSecrets), 10000);
        KeyringDaemon daemon(*m_bus, QDir(m_profile.path()).filePath(QStringLiteral("roundtrip")), true);
        QTRY_VERIFY_WITH_TIMEOUT(m_bus->hasOwner(kSecrets), 10000);

        LogCapture log;
        const auto selected =
            SecureStoreSelector::create(QStringLiteral("velquor-test"), {}, QDBusConnection::sessionBus());
        QVERIFY(dynamic_cast<KeychainSecureStore*>(selected.get()));
        QVERIFY(log.anyContains(QStringLiteral("system keyring")));

        const QString key = QStringLiteral("device_sanctum_token");
        const QString secret = QStringLiteral("tok-keyring-7d2e");
        {
            KeychainSecureStore store(QStringLiteral("velquor-test"));
            QCOMPARE(changeNow(store, key, secret), std::optional<bool>(true));
        }
        KeychainSecureStore store(QStringLiteral("velquor-test"));
        std::optional<SecureStore::ReadResult> read = readNow(store, key);
        QVERIFY(read && read->ok);
        QCOMPARE(read->value, std::optional<QString>(secret));

        bool lateAnswer = false;
        auto context = std::make_unique<QObject>();
        store.read(key, context.get(), [&](const SecureStore::ReadResult&) { lateAnswer = true; });
        context.reset();

        QCOMPARE(changeNow(store, key, std::nullopt), std::optional<bool>(true));
        read = readNow(store, key);
        QVERIFY(read && read->ok);
        QVERIFY(!read->value.has_value());
        QCOMPARE(changeNow(store, key, std::nullopt), std::optional<bool>(true));
        QVERIFY(!lateAnswer);
        QVERIFY(!log.anyContains(secret));
    }
};

QTEST_GUILESS_MAIN(tst_SecureStoreSelector)
#include "tst_secure_store_selector.moc"
