// The last configuration on screen, kept beside the cache's index: what reads back and what does not.
#include "cache/StoredConfiguration.h"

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

} // namespace

class TestStoredConfiguration : public QObject {
    Q_OBJECT

private slots:
    void roundTripKeepsMemberOrder()
    {
        QTemporaryDir dir;
        StoredConfiguration store([&] { return dir.path(); });
        QVERIFY(!store.load());
        const Json configuration = Json{
            {"screen", {{"revision", 4}}}, {"playlist", {{"id", 2}, {"items", Json::array()}}}, {"a", 1}};
        QVERIFY(store.save(configuration));
        QCOMPARE(store.load()->dump(), configuration.dump());
        // A second store (the next start) reads the same.
        StoredConfiguration next([&] { return dir.path(); });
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
        StoredConfiguration store([&] { return dir.path(); });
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
        StoredConfiguration store([&] { return dir.path(); });
        QVERIFY(store.save(first));
        const ino_t firstFile = inode(path);
        QVERIFY(store.save(second));
        // Every write replaces the file with a new one, so the inode tells a write from a skip.
        QCOMPARE(inode(path) != firstFile, written);
        QCOMPARE(readAll(path), QByteArray::fromStdString(second.dump()));
    }

    void aRemovedFileIsWrittenAgain()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(StoredConfiguration::kFileName);
        StoredConfiguration store([&] { return dir.path(); });
        const Json configuration = {{"screen", {{"revision", 4}}}};
        QVERIFY(store.save(configuration));
        QVERIFY(QFile::remove(path));
        QVERIFY(store.save(configuration));
        QCOMPARE(readAll(path), QByteArray::fromStdString(configuration.dump()));
        // After clear() the same text is written again as well.
        store.clear();
        QVERIFY(store.save(configuration));
        QVERIFY(QFile::exists(path));
    }

    void withoutAFolderNothingIsWritten()
    {
        StoredConfiguration store([] { return QString(); });
        QVERIFY(!store.save(Json::object()));
        QVERIFY(!store.load());
    }
};

QTEST_GUILESS_MAIN(TestStoredConfiguration)
#include "tst_stored_configuration.moc"
