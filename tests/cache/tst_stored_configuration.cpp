// The last configuration on screen, kept beside the cache's index: what reads back and what does not.
#include "cache/StoredConfiguration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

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

    void withoutAFolderNothingIsWritten()
    {
        StoredConfiguration store([] { return QString(); });
        QVERIFY(!store.save(Json::object()));
        QVERIFY(!store.load());
    }
};

QTEST_GUILESS_MAIN(TestStoredConfiguration)
#include "tst_stored_configuration.moc"
