#include "LogCapture.h"
#include "ScratchVolume.h"
#include "TestProfile.h"
#include "adapters/CredentialFileStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

const QString kToken = QStringLiteral("device_sanctum_token");
const QString kPin = QStringLiteral("device_admin_security_pin");

// The exact permission bits, which QFileInfo would mix with the current user's access.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

void setMode(const QString& path, int mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
}

// Waits for the asynchronous answer the way a caller's event loop would deliver it.
SecureStore::ReadResult readNow(SecureStore& store, const QString& key)
{
    std::optional<SecureStore::ReadResult> result;
    QObject context;
    store.read(key, &context, [&](const SecureStore::ReadResult& r) { result = r; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 2000); }();
    return result.value_or(SecureStore::ReadResult{});
}

bool writeNow(SecureStore& store, const QString& key, const std::optional<QString>& value)
{
    std::optional<bool> ok;
    QObject context;
    auto done = [&](bool success) { ok = success; };
    if (value)
        store.write(key, *value, &context, done);
    else
        store.remove(key, &context, done);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(ok.has_value(), 2000); }();
    return ok.value_or(false);
}

} // namespace

class tst_CredentialFileStore : public QObject {
    Q_OBJECT

private:
    TestProfile m_profile;
    std::unique_ptr<QTemporaryDir> m_case;
    QString m_dir;

private slots:
    void init()
    {
        m_case = std::make_unique<QTemporaryDir>(m_profile.path() + QStringLiteral("/case-XXXXXX"));
        QVERIFY(m_case->isValid());
        m_dir = m_case->filePath(QStringLiteral("velquor/credentials"));
    }

    void freshStoreIsOwnerOnly()
    {
        CredentialFileStore store(m_dir);
        QVERIFY(writeNow(store, kToken, QStringLiteral("tok-4f9a")));
        QCOMPARE(modeOf(m_dir), 0700);
        QCOMPARE(modeOf(store.filePath()), 0600);
        // The atomic save leaves no temporary copy of the secret beside the file.
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(store.filePath()).fileName()});
    }

    void widerModesAreTightened_data()
    {
        QTest::addColumn<int>("directoryMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("writeAfterwards");
        QTest::newRow("readable by all, then read") << 0755 << 0644 << false;
        QTest::newRow("writable by all, then read") << 0777 << 0666 << false;
        QTest::newRow("group readable, then written") << 0750 << 0640 << true;
        QTest::newRow("only the file too wide, then written") << 0700 << 0604 << true;
    }
    void widerModesAreTightened()
    {
        QFETCH(int, directoryMode);
        QFETCH(int, fileMode);
        QFETCH(bool, writeAfterwards);
        {
            CredentialFileStore earlier(m_dir);
            QVERIFY(writeNow(earlier, kPin, QStringLiteral("1234")));
        }
        CredentialFileStore store(m_dir);
        setMode(store.filePath(), fileMode);
        setMode(m_dir, directoryMode);

        if (writeAfterwards)
            QVERIFY(writeNow(store, kToken, QStringLiteral("tok-4f9a")));
        else
            QCOMPARE(readNow(store, kPin).value, std::optional<QString>(QStringLiteral("1234")));
        QCOMPARE(modeOf(m_dir), 0700);
        QCOMPARE(modeOf(store.filePath()), 0600);
    }

    // A credential file already restricted to its owner is read where its mode cannot be changed (a
    // read-only mount); one that others may read is still refused there, since it cannot be tightened.
    void restrictedFileIsReadWhereItsModeCannotChange_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("readable");
        QTest::newRow("owner read and write") << 0600 << true;
        QTest::newRow("owner read only") << 0400 << true;
        QTest::newRow("readable by the group") << 0640 << false;
    }
    void restrictedFileIsReadWhereItsModeCannotChange()
    {
        QFETCH(int, fileMode);
        QFETCH(bool, readable);
        ScratchVolume volume(1024 * 1024);
        if (!volume.isMounted())
            QSKIP(qPrintable(volume.reason()));
        const QString directory = volume.path() + QStringLiteral("/credentials");
        {
            CredentialFileStore earlier(directory);
            QVERIFY(writeNow(earlier, kToken, QStringLiteral("tok-read-only")));
            setMode(earlier.filePath(), fileMode);
        }
        QVERIFY(volume.remountReadOnly());

        LogCapture log;
        CredentialFileStore store(directory);
        const SecureStore::ReadResult result = readNow(store, kToken);
        QCOMPARE(result.ok, readable);
        QCOMPARE(result.value,
                 readable ? std::optional<QString>(QStringLiteral("tok-read-only")) : std::nullopt);
        QCOMPARE(log.anyContains(QStringLiteral("cannot restrict")), !readable);
        QCOMPARE(modeOf(store.filePath()), fileMode);
    }

    void valuesSurviveANewInstance()
    {
        {
            CredentialFileStore store(m_dir);
            QVERIFY(writeNow(store, kToken, QStringLiteral("tok-4f9a")));
            QVERIFY(writeNow(store, kPin, QStringLiteral("2580")));
            QVERIFY(writeNow(store, kToken, QStringLiteral("tok-second")));
        }
        CredentialFileStore reopened(m_dir);
        const SecureStore::ReadResult token = readNow(reopened, kToken);
        QVERIFY(token.ok);
        QCOMPARE(token.value, std::optional<QString>(QStringLiteral("tok-second")));
        QCOMPARE(readNow(reopened, kPin).value, std::optional<QString>(QStringLiteral("2580")));
    }

    void removal_data()
    {
        QTest::addColumn<bool>("storedBefore");
        QTest::newRow("stored key is removed, the other stays") << true;
        QTest::newRow("removing an absent key succeeds") << false;
    }
    void removal()
    {
        QFETCH(bool, storedBefore);
        CredentialFileStore store(m_dir);
        QVERIFY(writeNow(store, kPin, QStringLiteral("2580")));
        if (storedBefore)
            QVERIFY(writeNow(store, kToken, QStringLiteral("tok-4f9a")));
        QVERIFY(writeNow(store, kToken, std::nullopt));

        CredentialFileStore reopened(m_dir);
        const SecureStore::ReadResult token = readNow(reopened, kToken);
        QVERIFY(token.ok);
        QVERIFY(!token.value.has_value());
        QCOMPARE(readNow(reopened, kPin).value, std::optional<QString>(QStringLiteral("2580")));
    }

    void nothingStoredIsASuccessfulEmptyRead()
    {
        CredentialFileStore store(m_dir);
        const SecureStore::ReadResult result = readNow(store, kToken);
        QVERIFY(result.ok);
        QVERIFY(!result.value.has_value());
    }

    void damagedFileFailsReadsAndIsReplacedByAWrite()
    {
        CredentialFileStore store(m_dir);
        QVERIFY(writeNow(store, kPin, QStringLiteral("2580")));
        {
            QFile file(store.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"device_sanctum_token\": \"tok-secret-9c1");
        }
        LogCapture log;
        QVERIFY(!readNow(store, kToken).ok);
        QVERIFY(log.anyContains(QStringLiteral("damaged")));
        // The log names the file, never what is in it.
        QVERIFY(!log.anyContains(QStringLiteral("tok-secret-9c1")));

        QVERIFY(writeNow(store, kToken, QStringLiteral("tok-new")));
        QCOMPARE(readNow(store, kToken).value, std::optional<QString>(QStringLiteral("tok-new")));
        QCOMPARE(modeOf(store.filePath()), 0600);
    }

    void secretsNeverReachTheLog()
    {
        LogCapture log;
        CredentialFileStore store(m_dir);
        QVERIFY(writeNow(store, kToken, QStringLiteral("tok-4f9a77")));
        QVERIFY(writeNow(store, kPin, QStringLiteral("8642")));
        readNow(store, kToken);
        readNow(store, kPin);
        QVERIFY(!log.anyContains(QStringLiteral("tok-4f9a77")));
        QVERIFY(!log.anyContains(QStringLiteral("8642")));
    }

    void answersLaterAndOnlyToALiveContext_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("read") << QStringLiteral("read");
        QTest::newRow("write") << QStringLiteral("write");
        QTest::newRow("remove") << QStringLiteral("remove");
    }
    void answersLaterAndOnlyToALiveContext()
    {
        QFETCH(QString, operation);
        CredentialFileStore store(m_dir);
        bool answered = false;
        auto context = std::make_unique<QObject>();
        const auto mark = [&answered] { answered = true; };
        if (operation == u"read")
            store.read(kToken, context.get(), [mark](const SecureStore::ReadResult&) { mark(); });
        else if (operation == u"write")
            store.write(kToken, QStringLiteral("tok"), context.get(), [mark](bool) { mark(); });
        else
            store.remove(kToken, context.get(), [mark](bool) { mark(); });
        QVERIFY2(!answered, "the answer must not arrive inside the call");
        context.reset();
        // A later request on a live context proves the queue has been delivered past the first one.
        readNow(store, kToken);
        QVERIFY(!answered);
    }

    void defaultLocationSurvivesCacheClearing()
    {
        CredentialFileStore store;
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY2(store.filePath().startsWith(config + u'/'), qPrintable(store.filePath()));
        QVERIFY2(!store.filePath().startsWith(data + u'/'), qPrintable(store.filePath()));
        QVERIFY2(store.filePath().startsWith(m_profile.path()), qPrintable(store.filePath()));

        QVERIFY(writeNow(store, kToken, QStringLiteral("tok-4f9a")));
        // What the cache clearing does to the application data directory.
        QDir(data).removeRecursively();
        CredentialFileStore reopened;
        QCOMPARE(readNow(reopened, kToken).value, std::optional<QString>(QStringLiteral("tok-4f9a")));
    }
};

QTEST_GUILESS_MAIN(tst_CredentialFileStore)
#include "tst_credential_file_store.moc"
