#include "LogCapture.h"
#include "TestProfile.h"
#include "adapters/JsonFilePreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class tst_JsonFilePreferenceStore : public QObject {
    Q_OBJECT

private:
    TestProfile m_profile;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(m_profile.path() + QStringLiteral("/case-XXXXXX"));
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("velquor/preferences.json"));
    }

    void valueKeepsItsTypeAcrossRestart_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("expected");
        const qlonglong beyondDouble = (qlonglong(1) << 53) + 1;
        QTest::newRow("true stays a truth value") << QVariant(true) << QVariant(true);
        QTest::newRow("false stays a truth value") << QVariant(false) << QVariant(false);
        QTest::newRow("int reads back as integer") << QVariant(42) << QVariant(qlonglong(42));
        QTest::newRow("negative integer") << QVariant(qlonglong(-7)) << QVariant(qlonglong(-7));
        QTest::newRow("integer beyond double precision is exact")
            << QVariant(beyondDouble) << QVariant(beyondDouble);
        QTest::newRow("real 1.0 stays real, not integer 1") << QVariant(1.0) << QVariant(1.0);
        QTest::newRow("real 0.35") << QVariant(0.35) << QVariant(0.35);
        QTest::newRow("float reads back as real") << QVariant(0.5f) << QVariant(0.5);
        QTest::newRow("text of digits stays text")
            << QVariant(QStringLiteral("42")) << QVariant(QStringLiteral("42"));
        QTest::newRow("text true stays text")
            << QVariant(QStringLiteral("true")) << QVariant(QStringLiteral("true"));
        QTest::newRow("empty text stays present") << QVariant(QString()) << QVariant(QString());
        QTest::newRow("arabic text") << QVariant(QStringLiteral("مرحبا \"عالم\""))
                                     << QVariant(QStringLiteral("مرحبا \"عالم\""));
    }
    void valueKeepsItsTypeAcrossRestart()
    {
        QFETCH(QVariant, written);
        QFETCH(QVariant, expected);
        {
            JsonFilePreferenceStore store(m_path);
            QVERIFY(store.setValue(QStringLiteral("key"), written));
            // Memory answers with the same type the disk will give back.
            QCOMPARE(store.value(QStringLiteral("key"))->typeId(), expected.typeId());
        }
        JsonFilePreferenceStore reopened(m_path);
        const std::optional<QVariant> read = reopened.value(QStringLiteral("key"));
        QVERIFY(read.has_value());
        QCOMPARE(read->typeId(), expected.typeId());
        QCOMPARE(*read, expected);
    }

    void writeReachesDiskWithoutDestruction()
    {
        JsonFilePreferenceStore store(m_path);
        store.setValue(QStringLiteral("app_volume_level"), 0.4);
        store.setValue(QStringLiteral("app_is_muted"), true);
        // Another reader sees the values soon, while the writer is still alive.
        QTRY_VERIFY(QFile::exists(m_path));
        JsonFilePreferenceStore reader(m_path);
        QCOMPARE(reader.value(QStringLiteral("app_volume_level")), std::optional<QVariant>(0.4));
        QCOMPARE(reader.value(QStringLiteral("app_is_muted")), std::optional<QVariant>(true));
    }

    void lastWriteWinsAndRemovalPersists()
    {
        {
            JsonFilePreferenceStore store(m_path);
            store.setValue(QStringLiteral("signage_video_fit_mode"), QStringLiteral("fill"));
            store.setValue(QStringLiteral("signage_video_fit_mode"), QStringLiteral("cover"));
            store.setValue(QStringLiteral("device_sanctum_token"), QStringLiteral("legacy"));
            QVERIFY(store.flush());
            QVERIFY(store.remove(QStringLiteral("device_sanctum_token")));
            QVERIFY(!store.value(QStringLiteral("device_sanctum_token")).has_value());
        }
        JsonFilePreferenceStore reopened(m_path);
        QCOMPARE(reopened.value(QStringLiteral("signage_video_fit_mode")),
                 std::optional<QVariant>(QStringLiteral("cover")));
        QVERIFY(!reopened.value(QStringLiteral("device_sanctum_token")).has_value());
    }

    void unsupportedValueIsRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("byte array") << QVariant(QByteArray("raw"));
        QTest::newRow("list of texts") << QVariant(QStringList{QStringLiteral("a")});
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("unsigned beyond the integer range")
            << QVariant(std::numeric_limits<qulonglong>::max());
        QTest::newRow("invalid variant") << QVariant();
    }
    void unsupportedValueIsRefused()
    {
        QFETCH(QVariant, value);
        LogCapture log;
        JsonFilePreferenceStore store(m_path);
        store.setValue(QStringLiteral("kept"), 1);
        QVERIFY(!store.setValue(QStringLiteral("odd"), value));
        QVERIFY(!store.value(QStringLiteral("odd")).has_value());
        QVERIFY(store.flush());
        JsonFilePreferenceStore reopened(m_path);
        QVERIFY(!reopened.value(QStringLiteral("odd")).has_value());
        QCOMPARE(reopened.value(QStringLiteral("kept")), std::optional<QVariant>(qlonglong(1)));
    }

    void damagedFileGivesEmptyStore_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON at all") << QByteArray("volume=1.0\n");
        QTest::newRow("truncated object") << QByteArray(R"({"app_is_muted": {"type": "bool", "va)");
        QTest::newRow("array instead of object") << QByteArray(R"([1, 2, 3])");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe\x01", 4);
    }
    void damagedFileGivesEmptyStore()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        writeFile(m_path, content);
        LogCapture log;
        {
            JsonFilePreferenceStore store(m_path);
            QVERIFY(!store.value(QStringLiteral("app_is_muted")).has_value());
            QCOMPARE(log.linesContaining(QStringLiteral("[Preferences]")).size(), 1);
            // The store is usable again at once, and the damaged copy is kept for a look.
            QVERIFY(store.setValue(QStringLiteral("app_is_muted"), true));
            QVERIFY(store.flush());
        }
        QVERIFY(QFile::exists(m_path + QStringLiteral(".corrupt")));
        JsonFilePreferenceStore reopened(m_path);
        QCOMPARE(reopened.value(QStringLiteral("app_is_muted")), std::optional<QVariant>(true));
    }

    void malformedEntriesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("unknown type") << QByteArray(R"({"type": "date", "value": "2026-01-01"})");
        QTest::newRow("bool type holding text") << QByteArray(R"({"type": "bool", "value": "yes"})");
        QTest::newRow("integer type holding a fraction")
            << QByteArray(R"({"type": "integer", "value": 3.5})");
        QTest::newRow("text type holding a number") << QByteArray(R"({"type": "text", "value": 3})");
        QTest::newRow("bare value without type") << QByteArray(R"(true)");
    }
    void malformedEntriesAreSkipped()
    {
        QFETCH(QByteArray, entry);
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        writeFile(m_path, R"({"good": {"type": "real", "value": 0.25}, "bad": )" + entry + "}");
        JsonFilePreferenceStore store(m_path);
        QVERIFY(!store.value(QStringLiteral("bad")).has_value());
        QCOMPARE(store.value(QStringLiteral("good")), std::optional<QVariant>(0.25));
    }

    void unreadableFileIsRetriedOnNextUse()
    {
        // A directory where the file should be cannot be read, even by root.
        QDir().mkpath(m_path);
        LogCapture log;
        JsonFilePreferenceStore store(m_path);
        QVERIFY(!store.value(QStringLiteral("server_base_url")).has_value());
        QVERIFY(log.anyContains(QStringLiteral("cannot read")));
        // A write made meanwhile is answered from memory but must not overwrite what could not be read.
        QVERIFY(store.setValue(QStringLiteral("app_is_muted"), true));
        QVERIFY(!store.flush());
        QCOMPARE(store.value(QStringLiteral("app_is_muted")), std::optional<QVariant>(true));

        QVERIFY(QDir(m_path).removeRecursively());
        writeFile(m_path, R"({"server_base_url": {"type": "text", "value": "https://a.example"},
                              "app_is_muted": {"type": "bool", "value": false}})");
        QCOMPARE(store.value(QStringLiteral("server_base_url")),
                 std::optional<QVariant>(QStringLiteral("https://a.example")));
        // The newer in-memory write stays on top of the file's older value.
        QCOMPARE(store.value(QStringLiteral("app_is_muted")), std::optional<QVariant>(true));
        QVERIFY(store.flush());
        JsonFilePreferenceStore reopened(m_path);
        QCOMPARE(reopened.value(QStringLiteral("app_is_muted")), std::optional<QVariant>(true));
        QCOMPARE(reopened.value(QStringLiteral("server_base_url")),
                 std::optional<QVariant>(QStringLiteral("https://a.example")));
    }

    void defaultFileIsInTheConfigDirectory()
    {
        JsonFilePreferenceStore store;
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QVERIFY2(store.filePath().startsWith(config + u'/'), qPrintable(store.filePath()));
        QVERIFY2(store.filePath().startsWith(m_profile.path()), qPrintable(store.filePath()));
        store.setValue(QStringLiteral("app_volume_level"), 1.0);
        QVERIFY(store.flush());
        QVERIFY(QFile::exists(store.filePath()));
    }
};

QTEST_GUILESS_MAIN(tst_JsonFilePreferenceStore)
#include "tst_json_file_preference_store.moc"
