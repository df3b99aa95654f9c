#include "TestProfile.h"
#include "adapters/StorageDiskSpace.h"

#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_StorageDiskSpace : public QObject {
    Q_OBJECT

private:
    TestProfile m_profile;

private slots:
    void reportsFreeMegabytes_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("existing directory") << QString();
        QTest::newRow("data directory not created yet") << QStringLiteral("not/yet/created");
    }
    void reportsFreeMegabytes()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        const QString path = relativePath.isEmpty() ? dir.path() : QDir(dir.path()).filePath(relativePath);

        const std::optional<double> free = StorageDiskSpace(path).freeMegabytes();
        QVERIFY(free.has_value());
        QVERIFY(*free > 0.0);
        // Megabytes of 1024 × 1024 bytes, as the settings panel turns them into "GB" text.
        const double expected =
            static_cast<double>(QStorageInfo(dir.path()).bytesAvailable()) / (1024.0 * 1024.0);
        QVERIFY2(qAbs(*free - expected) < 64.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(*free).arg(expected)));
    }

    void defaultIsTheApplicationDataVolume()
    {
        QVERIFY(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(m_profile.path()));
        const std::optional<double> free = StorageDiskSpace().freeMegabytes();
        QVERIFY(free.has_value());
        QVERIFY(*free > 0.0);
    }
};

QTEST_GUILESS_MAIN(tst_StorageDiskSpace)
#include "tst_storage_disk_space.moc"
