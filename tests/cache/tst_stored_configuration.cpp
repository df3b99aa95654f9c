// The last configuration on screen, kept beside the cache's index: what reads back and what does not.
#include "cache/StoredConfiguration.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using Json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(Json)

namespace {

ino_t inode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using Owner = StoredConfiguration::Owner;

const Owner kOwner{QStringLiteral("https://signage.example.com"),
                   QStringLiteral("device-token-of-pairing-1")};

// A store in `dir` that answers to whoever `owner` names at each call.
StoredConfiguration storeIn(const QTemporaryDir& dir, const Owner& owner = kOwner)
{
    return StoredConfiguration([path = dir.path()] { return path; }, [owner] { return owner; });
}

StoredConfiguration storeIn(const QTemporaryDir& dir, const Owner* owner)
{
    return StoredConfiguration([path = dir.path()] { return path; }, [owner] { return *owner; });
}

} // namespace

class TestStoredConfiguration : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsMemberOrder()
    {
        QTemporaryDir dir;
        StoredConfiguration store = storeIn(dir);
        QVERIFY(!store.load());
        const Json configuration = Json{
            {"screen", {{"revision", 4}}}, {"playlist", {{"id", 2}, {"items", Json::array()}}}, {"a", 1}};
        QVERIFY(store.save(configuration));
        QCOMPARE(store.load()->dump(), configuration.dump());
        // A second store (the next start) reads the same.
        StoredConfiguration next = storeIn(dir);
        QCOMPARE(next.load()->dump(), configuration.dump());
        next.clear();
        QVERIFY(!store.load());
    }

    void unreadableFilesReadAsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short by a power cut of an older build") << QByteArray("{\"screen\":{\"revis");
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\x10", 3);
    }

    void unreadableFilesReadAsNothing()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(StoredConfiguration::kFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        StoredConfiguration store = storeIn(dir);
        QVERIFY(!store.load());
    }

    // The same text is not written again (a sync that found nothing new must not wear the disk); any other
    // text is, even when the values compare equal in JSON.
    void writtenOnlyWhenTheTextChanges_data()
    {
        QTest::addColumn<Json>("first");
        QTest::addColumn<Json>("second");
        QTest::addColumn<bool>("written");

        const Json configuration =
            Json::parse("{\"screen\":{\"revision\":4},\"playlist\":{\"id\":2,\"items\":"
                        "[{\"id\":1,\"custom_content\":{\"a\":1,\"b\":0.5}}]}}");
        QTest::newRow("the same configuration again")
            << configuration << Json::parse(configuration.dump()) << false;
        QTest::newRow("a new revision") << configuration
                                        << Json::parse(QByteArray::fromStdString(configuration.dump())
                                                           .replace("\"revision\":4", "\"revision\":5")
                                                           .toStdString())
                                        << true;
        QTest::newRow("an integer became a real") << Json{{"a", 1}} << Json{{"a", 1.0}} << true;
        QTest::newRow("members reordered") << Json{{"a", 1}, {"b", 2}} << Json{{"b", 2}, {"a", 1}} << true;
        QTest::newRow("minus zero") << Json{{"a", 0.0}} << Json{{"a", -0.0}} << true;
        QTest::newRow("signed and unsigned of one value")
            << Json{{"a", std::int64_t(7)}} << Json{{"a", std::uint64_t(7)}} << false;
    }

    void writtenOnlyWhenTheTextChanges()
    {
        QFETCH(Json, first);
        QFETCH(Json, second);
        QFETCH(bool, written);

        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        StoredConfiguration store = storeIn(dir);
        QVERIFY(store.save(first));
        const ino_t firstFile = inode(path);
        QVERIFY(store.save(second));
        // Every write replaces the file with a new one, so the inode tells a write from a skip.
        QCOMPARE(inode(path) != firstFile, written);
        QCOMPARE(storeIn(dir).load()->dump(), second.dump());
    }

    void aRemovedFileIsWrittenAgain()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        StoredConfiguration store = storeIn(dir);
        const Json configuration = {{"screen", {{"revision", 4}}}};
        QVERIFY(store.save(configuration));
        QVERIFY(QFile::remove(path));
        QVERIFY(store.save(configuration));
        QCOMPARE(storeIn(dir).load()->dump(), configuration.dump());
        // After clear() the same text is written again as well.
        store.clear();
        QVERIFY(store.save(configuration));
        QVERIFY(QFile::exists(path));
    }

    void withoutAFolderNothingIsWritten()
    {
        StoredConfiguration store([] { return QString(); }, [] { return kOwner; });
        QVERIFY(!store.save(Json::object()));
        QVERIFY(!store.load());
    }

    // --- Whose copy it is

    // A copy is played only for the server and the pairing it was stored for, whatever forgot to delete
    // it; another owner's is deleted, never played.
    void onlyTheOwnersCopyIsPlayed_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("played");
        QTest::addColumn<bool>("fileStays");

        QTest::newRow("the same server and pairing")
            << kOwner.serverBaseUrl << kOwner.deviceToken << true << true;
        QTest::newRow("a new pairing on the same server")
            << kOwner.serverBaseUrl << QStringLiteral("device-token-of-pairing-2") << false << false;
        QTest::newRow("the same token at another server")
            << QStringLiteral("http://10.0.0.5:8000") << kOwner.deviceToken << false << false;
        QTest::newRow("the same host without https")
            << QStringLiteral("http://signage.example.com") << kOwner.deviceToken << false << false;
        // Not known to be another's: kept for when the token is known.
        QTest::newRow("no token in memory") << kOwner.serverBaseUrl << QString() << false << true;
    }

    void onlyTheOwnersCopyIsPlayed()
    {
        QFETCH(QString, server);
        QFETCH(QString, token);
        QFETCH(bool, played);
        QFETCH(bool, fileStays);

        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        const Json configuration = {{"screen", {{"revision", 4}}}, {"emergency", {{"is_active", true}}}};
        QVERIFY(storeIn(dir).save(configuration));

        StoredConfiguration next = storeIn(dir, Owner{server, token});
        const std::optional<Json> loaded = next.load();
        QCOMPARE(loaded.has_value(), played);
        if (played)
            QCOMPARE(loaded->dump(), configuration.dump());
        QCOMPARE(QFile::exists(path), fileStays);
    }

    void damagedOwnersRecordIsNeverPlayed_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("no salt") << QByteArray(
            "{\"server\":\"https://signage.example.com\",\"pairing\":\"00\"}");
        QTest::newRow("not an object") << QByteArray("\"https://signage.example.com\"");
        QTest::newRow("null") << QByteArray("null");
    }

    void damagedOwnersRecordIsNeverPlayed()
    {
        QFETCH(QByteArray, record);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        QVERIFY(writeAll(path, "{\"screen\":{},\"player_stored_for\":" + record + "}"));
        QVERIFY(!storeIn(dir).load());
        QVERIFY(!QFile::exists(path));
    }

    // Files of the build before: the server's configuration object alone. That build wrote it only while
    // paired, from its server's answers, so it is played; the next save records its owner even when the
    // text is the same, and from then on it is that owner's only.
    void earlierBuildsFileIsPlayedAndThenRecorded()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        const Json configuration = {{"screen", {{"revision", 4}}}, {"playlist", {{"id", 2}}}};
        QVERIFY(writeAll(path, QByteArray::fromStdString(configuration.dump())));

        StoredConfiguration store = storeIn(dir);
        QCOMPARE(store.load()->dump(), configuration.dump());
        const ino_t before = inode(path);
        QVERIFY(store.save(configuration));
        QVERIFY(inode(path) != before);
        QVERIFY(readAll(path).contains("\"player_stored_for\""));
        QVERIFY(!storeIn(dir, Owner{kOwner.serverBaseUrl, QStringLiteral("another")}).load());
    }

    // An update that does not come up is rolled back to the build before, which knows no owner's record:
    // the file must stay the server's configuration, with the record as one member more beside its own.
    void theFileStaysTheConfigurationItself()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        const Json configuration = {{"screen", {{"revision", 4}}}, {"playlist", {{"id", 2}}}};
        QVERIFY(storeIn(dir).save(configuration));

        Json onDisk = Json::parse(readAll(path).toStdString());
        QVERIFY(onDisk.is_object());
        QCOMPARE(onDisk.size(), configuration.size() + 1);
        QVERIFY(onDisk.contains("player_stored_for"));
        onDisk.erase("player_stored_for");
        QCOMPARE(onDisk.dump(), configuration.dump());
    }

    // The file sits with the media, outside the owner-only credential store: the token must not be in
    // it, nor an unsalted digest that one table of guesses would turn back into it.
    void theTokenStaysOutOfTheFile()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        QVERIFY(storeIn(dir).save({{"screen", {{"revision", 1}}}}));
        const QByteArray bytes = readAll(path);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains(kOwner.deviceToken.toUtf8()));
        QVERIFY(!bytes.contains(
            QCryptographicHash::hash(kOwner.deviceToken.toUtf8(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(!bytes.contains(
            QCryptographicHash::hash(kOwner.deviceToken.toUtf8(), QCryptographicHash::Md5).toHex()));
    }

    // After the cache folder was emptied, the copy goes back, but only one still kept for the owner.
    void savedAgainOnlyForItsOwner_data()
    {
        QTest::addColumn<bool>("fromLoad");
        QTest::addColumn<bool>("forgotten");
        QTest::addColumn<bool>("ownerChanged");
        QTest::addColumn<bool>("writtenBack");

        QTest::newRow("saved, then the folder emptied") << false << false << false << true;
        QTest::newRow("loaded at the start, then the folder emptied") << true << false << false << true;
        QTest::newRow("forgotten (unpaired), then the folder emptied") << false << true << false << false;
        QTest::newRow("the token changed since") << false << false << true << false;
    }

    void savedAgainOnlyForItsOwner()
    {
        QFETCH(bool, fromLoad);
        QFETCH(bool, forgotten);
        QFETCH(bool, ownerChanged);
        QFETCH(bool, writtenBack);

        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        const Json configuration = {{"screen", {{"revision", 7}}}, {"playlist", {{"id", 3}}}};
        Owner owner = kOwner;
        StoredConfiguration store = storeIn(dir, &owner);
        if (fromLoad) {
            QVERIFY(storeIn(dir).save(configuration));
            QVERIFY(store.load());
        } else {
            QVERIFY(store.save(configuration));
        }
        if (forgotten)
            store.clear();
        QVERIFY(!QFile::exists(path) || QFile::remove(path));
        if (ownerChanged)
            owner.deviceToken = QStringLiteral("device-token-of-pairing-2");

        QCOMPARE(store.saveAgain(), writtenBack);
        QCOMPARE(QFile::exists(path), writtenBack);
        if (writtenBack)
            QCOMPARE(storeIn(dir).load()->dump(), configuration.dump());
    }
};

QTEST_GUILESS_MAIN(TestStoredConfiguration)
#include "tst_stored_configuration.moc"
