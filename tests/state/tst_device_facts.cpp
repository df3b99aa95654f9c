/*
 * Checks which facts DeviceFactsCollector gathers from fake platform services and what it reports
 * when one of them fails. The tests build a FakePlatform, adjust its fakes, hand services() and a
 * DeviceIdentity to the collector and compare the DeviceInfo that comes back. The identity is
 * compared too, because collecting also writes the uuid and the version text into it. Many
 * expected values are the defaults set in the fakes, so changing a default there breaks rows here.
 */
#include "FakePlatform.h"
#include "state/DeviceFactsCollector.h"
#include "state/DeviceIdentity.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

// Expected disk text when there is no usable figure; formatsFreeDiskSpace_data spells the same
// text out in its own rows.
const QString kUnavailable = QStringLiteral("غير متوفر");

// One way of bending the fakes per value. The switch in collectsFacts() carries it out, so a new
// value needs a case there as well as a row.
enum class Setup {
    Everything,
    CableOnly,
    NetworkQueryFails,
    RecordUnreadable,
    RecordWithoutId,
    RecordWithoutNames,
    NoDiskService,
    DiskQueryFails,
};

} // namespace

// Lets a Setup travel through the QVariant-like storage behind addColumn and QFETCH. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Setup)

class TestDeviceFacts : public QObject {
    Q_OBJECT

private slots:
    void collectsFacts_data()
    {
        QTest::addColumn<Setup>("setup");
        // The order of this list must match `keys` in collectsFacts(), since the two are paired by
        // index.
        QTest::addColumn<QStringList>("expected"); // uuid, brand, model, os, ip, disk_free

        const QString id = QStringLiteral("5f0c2a9e8d7b4c1a9e3f6b2d4c8a1e7f");
        // The fake record holds this in two parts, "Debian GNU/Linux" and "12 (bookworm)"; the
        // collector is expected to join them with a space.
        const QString os = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        QTest::newRow("every fact readable")
            << Setup::Everything
            << QStringList{id, "LENOVO", "ThinkCentre M75q", os, "192.0.2.15", "1.50 GB"};
        QTest::newRow("cable only gives loopback ip and the rest")
            << Setup::CableOnly << QStringList{id, "LENOVO", "ThinkCentre M75q", os, "127.0.0.1", "1.50 GB"};
        // Pins the order of the queries: the network comes first, so its failure also costs the
        // record and the disk facts, although both of those fakes would still answer.
        QTest::newRow("failing network query leaves every later fact at its default")
            << Setup::NetworkQueryFails
            << QStringList{"unknown-device", "Generic", "Player Box", "macos", "127.0.0.1", kUnavailable};
        // The address was read before the record failed and is kept; the disk comes after the
        // record, so it is lost as well.
        QTest::newRow("unreadable device record keeps the ip only")
            << Setup::RecordUnreadable
            << QStringList{"unknown-device", "Generic", "Player Box", "macos", "192.0.2.15", kUnavailable};
        // Here the record itself was read, so one missing field costs that field alone and the
        // disk query still runs.
        QTest::newRow("record without machine id")
            << Setup::RecordWithoutId
            << QStringList{"mac-guid", "LENOVO", "ThinkCentre M75q", os, "192.0.2.15", "1.50 GB"};
        QTest::newRow("record without vendor, product or os keeps those defaults")
            << Setup::RecordWithoutNames
            << QStringList{id, "Generic", "Player Box", "macos", "192.0.2.15", "1.50 GB"};
        QTest::newRow("host without a disk query")
            << Setup::NoDiskService
            << QStringList{id, "LENOVO", "ThinkCentre M75q", os, "192.0.2.15", kUnavailable};
        QTest::newRow("disk query without answer")
            << Setup::DiskQueryFails
            << QStringList{id, "LENOVO", "ThinkCentre M75q", os, "192.0.2.15", kUnavailable};
    }
    void collectsFacts()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, expected);
        FakePlatform platform;
        DeviceIdentity identity;
        // A separate struct of pointers into `platform`: clearing a pointer in it leaves the fake
        // untouched, while changes to the fakes are still seen through it.
        PlatformServices services = platform.services();
        switch (setup) {
        case Setup::CableOnly:
            // An empty address is still an answer, unlike `fail`, which gives none. That is why
            // this case loses the ip alone and NetworkQueryFails loses the later facts too.
            platform.networkInfo.address.clear();
            break;
        case Setup::NetworkQueryFails:
            platform.networkInfo.fail = true;
            break;
        case Setup::RecordUnreadable:
            platform.deviceInfo.fail = true;
            break;
        case Setup::RecordWithoutId:
            platform.deviceInfo.record.hardwareId.clear();
            break;
        case Setup::RecordWithoutNames:
            platform.deviceInfo.record.brand.clear();
            platform.deviceInfo.record.model.clear();
            platform.deviceInfo.record.osName.clear();
            platform.deviceInfo.record.osRelease.clear();
            break;
        case Setup::NoDiskService:
            services.diskSpace = nullptr;
            break;
        case Setup::DiskQueryFails:
            // The service exists but answers with an empty optional, whereas NoDiskService takes
            // the pointer away; both must end in the same text.
            platform.diskSpace.megabytes.reset();
            break;
        case Setup::Everything:
            break;
        }
        DeviceFactsCollector collector(services, identity);
        const DeviceInfo info = collector.collectDeviceInfo();

        const QStringList keys = {DeviceInfo::kUuid, DeviceInfo::kBrand, DeviceInfo::kModel,
                                  DeviceInfo::kOs,   DeviceInfo::kIp,    DeviceInfo::kDiskFree};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(info.value(keys.at(i)), expected.at(i));
        // The version facts come whatever failed before them.
        QCOMPARE(info.value(DeviceInfo::kAppVersion), QStringLiteral("2.4.1+57"));
        QCOMPARE(info.value(DeviceInfo::kVersionName), QStringLiteral("2.4.1"));
        QCOMPARE(info.value(DeviceInfo::kBuildNumber), QStringLiteral("57"));
        // Six facts from `keys` plus three version facts make nine, so an added or dropped entry
        // shows up here even if the values above still match.
        QCOMPARE(info.toVariantMap().keys().size(), 9);
        QCOMPARE(identity.deviceUuid(), expected.at(0));
        QCOMPARE(identity.appVersionText(), QStringLiteral("2.4.1+57"));
    }

    void collectsVersions_data()
    {
        // Qt Test turns the plain string literals streamed in the rows into QString, decoding them
        // as UTF-8, so these columns have to be QString and the dashes survive.
        QTest::addColumn<QString>("knownVersion");
        QTest::addColumn<bool>("packageReadable");
        QTest::addColumn<QString>("appVersion");
        QTest::addColumn<QString>("versionName");
        QTest::addColumn<QString>("buildNumber");

        QTest::newRow("package facts win over the known text") << "9.9+1" << true << "2.4.1+57"
                                                               << "2.4.1"
                                                               << "57";
        // With no source at all, the dash also replaces the empty text in the identity, as the
        // last comparison in collectsVersions() requires.
        QTest::newRow("nothing known and no package gives dashes") << "" << false << "—"
                                                                   << "—"
                                                                   << "—";
        QTest::newRow("known text split at its plus") << "3.1.0+88" << false << "3.1.0+88"
                                                      << "3.1.0"
                                                      << "88";
        // "1.0+rc+7" gives the name "1.0" and the build "7"; the "rc" between the two pluses
        // appears only in the whole text, which stays as it was.
        QTest::newRow("name before the first plus, build after the last") << "1.0+rc+7" << false << "1.0+rc+7"
                                                                          << "1.0"
                                                                          << "7";
        QTest::newRow("known text without plus has no build") << "1.2" << false << "1.2"
                                                              << "1.2"
                                                              << "—";
    }
    void collectsVersions()
    {
        QFETCH(QString, knownVersion);
        QFETCH(bool, packageReadable);
        QFETCH(QString, appVersion);
        QFETCH(QString, versionName);
        QFETCH(QString, buildNumber);
        FakePlatform platform;
        platform.packageInfo.fail = !packageReadable;
        DeviceIdentity identity;
        // Must be set before collecting: this text is what the collector falls back to when the
        // package cannot be read.
        identity.setAppVersionText(knownVersion);
        DeviceFactsCollector collector(platform.services(), identity);

        const DeviceInfo info = collector.collectDeviceInfo();
        QCOMPARE(info.value(DeviceInfo::kAppVersion), appVersion);
        QCOMPARE(info.value(DeviceInfo::kVersionName), versionName);
        QCOMPARE(info.value(DeviceInfo::kBuildNumber), buildNumber);
        QCOMPARE(identity.appVersionText(), appVersion);
    }

    void formatsFreeDiskSpace_data()
    {
        // Row values must have exactly the type of the column, so whole numbers are written as
        // 1536.0 and not 1536, which would be an int.
        QTest::addColumn<double>("megabytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("1536 megabytes read as gigabytes with two decimals") << 1536.0 << "1.50 GB";
        // The switch to gigabytes needs more than 1024: 1024.0 stays "1024 MB", while 1024.5 /
        // 1024 is about 1.0005 and reads "1.00 GB".
        QTest::newRow("exactly 1024 stays in megabytes") << 1024.0 << "1024 MB";
        QTest::newRow("just above 1024 turns to gigabytes") << 1024.5 << "1.00 GB";
        QTest::newRow("fraction of a megabyte rounds") << 512.6 << "513 MB";
        QTest::newRow("nothing free") << 0.0 << "0 MB";
        // 953869 / 1024 is about 931.513, shown with two decimals.
        QTest::newRow("large disk") << 953869.0 << "931.51 GB";
        QTest::newRow("negative answer is no answer") << -3.0 << "غير متوفر";
        QTest::newRow("not a number is no answer") << std::nan("") << "غير متوفر";
        QTest::newRow("infinity is no answer") << std::numeric_limits<double>::infinity() << "غير متوفر";
    }
    void formatsFreeDiskSpace()
    {
        QFETCH(double, megabytes);
        QFETCH(QString, text);
        QCOMPARE(DeviceFactsCollector::diskFreeText(megabytes), text);
    }

    void keepsTheDeviceRecordButReadsTheRestAnew()
    {
        FakePlatform platform;
        DeviceIdentity identity;
        DeviceFactsCollector collector(platform.services(), identity);
        (void)collector.collectDeviceInfo();
        // All three sources change between the two calls, so the second result shows which of them
        // were asked again.
        platform.deviceInfo.record.model = QStringLiteral("Changed");
        platform.networkInfo.address = QStringLiteral("198.51.100.7");
        platform.diskSpace.megabytes = 100.0;
        const DeviceInfo second = collector.collectDeviceInfo();
        // One read for two collections: the record from the first call was kept, which is why the
        // new model name does not appear below.
        QCOMPARE(platform.deviceInfo.readCount, 1);
        QCOMPARE(second.value(DeviceInfo::kModel), QStringLiteral("ThinkCentre M75q"));
        QCOMPARE(second.value(DeviceInfo::kIp), QStringLiteral("198.51.100.7"));
        QCOMPARE(second.value(DeviceInfo::kDiskFree), QStringLiteral("100 MB"));
    }

    void retriesTheDeviceRecordAfterAFailedRead()
    {
        FakePlatform platform;
        platform.deviceInfo.fail = true;
        DeviceIdentity identity;
        DeviceFactsCollector collector(platform.services(), identity);
        QCOMPARE(collector.collectDeviceInfo().value(DeviceInfo::kUuid), QStringLiteral("unknown-device"));
        platform.deviceInfo.fail = false;
        // The same collector is used again, so this passes only if the failed read was not
        // remembered as the device's record.
        QCOMPARE(collector.collectDeviceInfo().value(DeviceInfo::kUuid),
                 QStringLiteral("5f0c2a9e8d7b4c1a9e3f6b2d4c8a1e7f"));
        // The fake counts failed reads too: one failure and one success.
        QCOMPARE(platform.deviceInfo.readCount, 2);
    }
};

// Runs under a QCoreApplication without a GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDeviceFacts)
#include "tst_device_facts.moc"
