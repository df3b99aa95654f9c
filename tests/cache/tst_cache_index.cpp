#include "cache/CacheIndex.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

CacheEntry entry(const QString& key, qint64 size, const QString& type = CacheEntry::kImage)
{
    CacheEntry e;
    e.url = key;
    e.filePath = QStringLiteral("/data/signage_media_cache/media_") + key;
    e.fileSize = size;
    e.isCompleted = true;
    e.timestamp = 1767268800000;
    e.mediaType = type;
    return e;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The index file: its exact form, and what reading makes of files that are not what we wrote.
class TestCacheIndex : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void writesCompactJsonWithMembersInOrder()
    {
        CacheIndex index;
        index.insert(QStringLiteral("b"), entry(QStringLiteral("b"), 100));
        index.insert(QStringLiteral("a"), entry(QStringLiteral("a"), 40000, CacheEntry::kVideo));
        // Replacing an entry keeps its place.
        index.insert(QStringLiteral("b"), entry(QStringLiteral("b"), 120));
        const QString path = m_dir.filePath(QStringLiteral("cache_index.json"));
        QCOMPARE(index.save(path), QString());
        QCOMPARE(
            readFile(path),
            QByteArray(R"({"b":{"url":"b","filePath":"/data/signage_media_cache/media_b","fileSize":120,)"
                       R"("isCompleted":true,"timestamp":1767268800000,"mediaType":"image"},)"
                       R"("a":{"url":"a","filePath":"/data/signage_media_cache/media_a","fileSize":40000,)"
                       R"("isCompleted":true,"timestamp":1767268800000,"mediaType":"video"}})"));

        CacheIndex again;
        QCOMPARE(again.load(path), QString());
        QCOMPARE(again.keys(), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
        QCOMPARE(again.find(QStringLiteral("b"))->fileSize, 120);
        QVERIFY(again.find(QStringLiteral("a"))->isCompleted);
        QCOMPARE(again.find(QStringLiteral("a"))->mediaType, CacheEntry::kVideo);
    }

    void utf8KeysSurvive()
    {
        CacheIndex index;
        const QString key = QStringLiteral("https://cms.example.com/media/إعلان رمضان.png");
        index.insert(key, entry(key, 500));
        const QString path = m_dir.filePath(QStringLiteral("index.json"));
        QCOMPARE(index.save(path), QString());
        CacheIndex again;
        QCOMPARE(again.load(path), QString());
        QCOMPARE(again.keys(), QStringList{key});
        QCOMPARE(again.find(key)->url, key);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("text"); // "<absent>" for no file
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("errorPart"); // empty when reading succeeds

        const QStringList previous = {QStringLiteral("previous")};
        const QByteArray good = R"({"url":"u","filePath":"/p","fileSize":70,"isCompleted":true,)"
                                R"("timestamp":5,"mediaType":"image"})";
        QTest::newRow("absent file leaves the index as it was") << QByteArray("<absent>") << previous << "";
        QTest::newRow("blank file leaves the index as it was") << QByteArray(" \n\t ") << previous << "";
        QTest::newRow("text that is not JSON keeps what was there")
            << QByteArray(R"({"a":{"url":"a",)") << previous << "not valid JSON";
        QTest::newRow("a JSON array is not an index")
            << QByteArray("[1,2]") << previous << "not a JSON object";
        QTest::newRow("members that are not objects are skipped")
            << QByteArray(R"({"x":1,"y":"text","z":null,"a":)" + good + "}") << QStringList{"a"} << "";
        QTest::newRow("an empty object empties the index") << QByteArray("{}") << QStringList() << "";
        QTest::newRow("a text size stops reading, earlier entries stay")
            << QByteArray(R"({"a":)" + good + R"(,"b":{"fileSize":"70"},"c":)" + good + "}")
            << QStringList{"a"} << "fileSize";
        QTest::newRow("a real-number size is not an integer")
            << QByteArray(R"({"b":{"fileSize":70.5}})") << QStringList() << "fileSize";
        QTest::newRow("a text truth value is refused")
            << QByteArray(R"({"b":{"isCompleted":"true"}})") << QStringList() << "isCompleted";
        QTest::newRow("a numeric media type is refused")
            << QByteArray(R"({"b":{"mediaType":1}})") << QStringList() << "mediaType";
        QTest::newRow("a null path is refused")
            << QByteArray(R"({"b":{"filePath":null}})") << QStringList() << "filePath";
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, keys);
        QFETCH(QString, errorPart);

        const QString path = m_dir.filePath(QStringLiteral("read.json"));
        QFile::remove(path);
        if (text != "<absent>")
            QVERIFY(writeFile(path, text));
        CacheIndex index;
        index.insert(QStringLiteral("previous"), entry(QStringLiteral("previous"), 64));
        const QString error = index.load(path);
        if (errorPart.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(errorPart), qPrintable(error));
        QCOMPARE(index.keys(), keys);
    }

    void missingMembersTakeTheirDefaults()
    {
        const QString path = m_dir.filePath(QStringLiteral("defaults.json"));
        QVERIFY(writeFile(path, R"({"k":{}})"));
        CacheIndex index;
        QCOMPARE(index.load(path), QString());
        const CacheEntry* e = index.find(QStringLiteral("k"));
        QVERIFY(e);
        QCOMPARE(e->url, QString());
        QCOMPARE(e->filePath, QString());
        QCOMPARE(e->fileSize, 0);
        QVERIFY(!e->isCompleted);
        QCOMPARE(e->timestamp, 0);
        QCOMPARE(e->mediaType, CacheEntry::kVideo);
    }

    void aSaveThatCannotWriteReportsItAndTouchesNothing()
    {
        // A file stands where the folder should be: no temporary file can be made next to the index.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(writeFile(blocker, "not a folder"));
        CacheIndex index;
        index.insert(QStringLiteral("a"), entry(QStringLiteral("a"), 64));
        QVERIFY(!index.save(blocker + QStringLiteral("/cache_index.json")).isEmpty());
        QCOMPARE(readFile(blocker), QByteArray("not a folder"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCacheIndex)
#include "tst_cache_index.moc"
