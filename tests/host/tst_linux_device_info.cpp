/*
 * Gives LinuxDeviceInfo small directory trees that imitate the root of a Linux system and compares
 * the record it reads from them. Most rows copy one complete tree and change just the files they
 * are about, so a failure points at a single rule. writeTree lays the tree out under a temporary
 * directory, and read() then works from that root. A fact that cannot be found is expected as an
 * empty string, while a tree without any fact gives no record at all.
 */
#include "adapters/LinuxDeviceInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Tree = QMap<QString, QString>;

// These paths must not start with a slash: QDir::filePath returns an absolute path unchanged, so
// writeTree would then aim at the real system file instead of the one under the temporary root.
const QString kMachineId = QStringLiteral("etc/machine-id");
const QString kDbusMachineId = QStringLiteral("var/lib/dbus/machine-id");
const QString kVendor = QStringLiteral("sys/class/dmi/id/sys_vendor");
const QString kProduct = QStringLiteral("sys/class/dmi/id/product_name");
const QString kOsRelease = QStringLiteral("etc/os-release");
const QString kUsrOsRelease = QStringLiteral("usr/lib/os-release");

// Written in lower case, so the row that stores it with toUpper() passes only if the reader folds
// it back.
const QString kId = QStringLiteral("5f0c2a9e8d7b4c1a9e3f6b2d4c8a1e7f");
// Holds both names and both versions, with PRETTY_NAME and VERSION_ID placed first. Expecting
// "Debian GNU/Linux" and "12 (bookworm)" therefore shows that NAME and VERSION are preferred
// whatever the order of the lines.
const QString kDebian =
    QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                   "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n");

// Contents are written exactly as given, with no newline added, so each row decides for itself
// whether its file ends in one.
void writeTree(const QString& root, const Tree& tree)
{
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        // QFile does not create missing directories, so opening something like etc/os-release in a
        // fresh root would fail without this.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value().toUtf8());
    }
}

} // namespace

class tst_LinuxDeviceInfo : public QObject {
    Q_OBJECT

private slots:
    void readsFixtureTree_data()
    {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<QStringList>("expected"); // hardware id, brand, model, os name, os release

        // The id, vendor and product end in a newline here but not in the expected list, so the
        // reader has to trim them.
        const Tree full{{kMachineId, kId + u'\n'},
                        {kVendor, QStringLiteral("LENOVO\n")},
                        {kProduct, QStringLiteral("ThinkCentre M75q Gen 2\n")},
                        {kOsRelease, kDebian}};
        QTest::newRow("complete Debian machine")
            << full << true
            << QStringList{kId, QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Debian GNU/Linux"), QStringLiteral("12 (bookworm)")};

        // Covers two things at once: the fallback to the second path, and an id in upper case
        // without a trailing newline.
        Tree dbusOnly = full;
        dbusOnly.remove(kMachineId);
        dbusOnly.insert(kDbusMachineId, kId.toUpper());
        QTest::newRow("machine id only where D-Bus keeps it, normalised to lower case")
            << dbusOnly << true
            << QStringList{kId, QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Debian GNU/Linux"), QStringLiteral("12 (bookworm)")};

        Tree firstBoot = full;
        // insert replaces the value under an existing key. The file is present but holds a word
        // instead of an id, and the expected hardware id is empty while the other four facts
        // remain.
        firstBoot.insert(kMachineId, QStringLiteral("uninitialized\n"));
        QTest::newRow("uninitialized machine id gives no hardware id")
            << firstBoot << true
            << QStringList{QString(), QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Debian GNU/Linux"), QStringLiteral("12 (bookworm)")};

        Tree noDmi = full;
        noDmi.remove(kVendor);
        noDmi.remove(kProduct);
        QTest::newRow("board without DMI table keeps the other facts")
            << noDmi << true
            << QStringList{kId, QString(), QString(), QStringLiteral("Debian GNU/Linux"),
                           QStringLiteral("12 (bookworm)")};

        // Unlike the row before, both files exist and have text; the result must still be the same
        // as if they were missing.
        Tree placeholders = full;
        placeholders.insert(kVendor, QStringLiteral("To Be Filled By O.E.M.\n"));
        placeholders.insert(kProduct, QStringLiteral("Default string\n"));
        QTest::newRow("firmware placeholders count as unknown")
            << placeholders << true
            << QStringList{kId, QString(), QString(), QStringLiteral("Debian GNU/Linux"),
                           QStringLiteral("12 (bookworm)")};

        Tree usrLib = full;
        usrLib.remove(kOsRelease);
        usrLib.insert(kUsrOsRelease,
                      QStringLiteral("NAME='Fedora Linux'\nVERSION=\"39 (Workstation Edition)\"\n"));
        QTest::newRow("os-release only under usr/lib, single quotes")
            << usrLib << true
            << QStringList{kId, QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Fedora Linux"), QStringLiteral("39 (Workstation Edition)")};

        // With neither VERSION nor VERSION_ID in the file, BUILD_ID becomes the release.
        Tree rolling = full;
        rolling.insert(kOsRelease,
                       QStringLiteral("NAME=\"Arch Linux\"\nPRETTY_NAME=\"Arch Linux\"\nBUILD_ID=rolling\n"));
        QTest::newRow("rolling release without version uses its build id")
            << rolling << true
            << QStringList{kId, QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Arch Linux"), QStringLiteral("rolling")};

        // None of VERSION, VERSION_ID and BUILD_ID is there, which leaves VERSION_CODENAME as the
        // release.
        Tree testing = full;
        testing.insert(kOsRelease, QStringLiteral("PRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\n"
                                                  "NAME=\"Debian GNU/Linux\"\nVERSION_CODENAME=trixie\n"));
        QTest::newRow("Debian testing without version uses its codename")
            << testing << true
            << QStringList{kId, QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Debian GNU/Linux"), QStringLiteral("trixie")};

        // After C++ unescaping the file has NAME="Velquor \"Kiosk\" OS" with two spaces on either
        // side. The reader has to strip the spaces and the outer quotes and turn each \" into a
        // plain quote. The comment line and the line without an equals sign must not disturb the
        // two assignments.
        Tree escaped = full;
        escaped.insert(kOsRelease, QStringLiteral("# comment line\n  NAME=\"Velquor \\\"Kiosk\\\" OS\"  \n"
                                                  "VERSION=\"2.1\"\nnot an assignment\n"));
        QTest::newRow("comments, spaces and escaped quotes")
            << escaped << true
            << QStringList{kId, QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Velquor \"Kiosk\" OS"), QStringLiteral("2.1")};

        // Both fallbacks together: PRETTY_NAME serves as the name and VERSION_ID as the release,
        // giving "Raspbian" and "11".
        Tree prettyOnly = full;
        prettyOnly.insert(kOsRelease, QStringLiteral("PRETTY_NAME=\"Raspbian\"\nVERSION_ID=\"11\"\n"));
        QTest::newRow("pretty name stands in for a missing name")
            << prettyOnly << true
            << QStringList{kId, QStringLiteral("LENOVO"), QStringLiteral("ThinkCentre M75q Gen 2"),
                           QStringLiteral("Raspbian"), QStringLiteral("11")};

        // One known fact is enough for a record; the other four strings stay empty.
        QTest::newRow("only the machine id") << Tree{{kMachineId, kId}} << true
                                             << QStringList{kId, QString(), QString(), QString(), QString()};
        QTest::newRow("empty tree gives no record") << Tree{} << false << QStringList{};
    }
    void readsFixtureTree()
    {
        QFETCH(Tree, tree);
        QFETCH(bool, hasRecord);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        // Without a valid temporary directory path() is empty, and the tree would be written
        // relative to the working directory.
        QVERIFY(root.isValid());
        writeTree(root.path(), tree);

        const std::optional<DeviceInfoSource::Record> record = LinuxDeviceInfo(root.path()).read();
        QCOMPARE(record.has_value(), hasRecord);
        // Reached without a record just when the row expected none, since the comparison above
        // ends the test on a mismatch. It keeps the code below from dereferencing an empty
        // optional.
        if (!record)
            return;
        // The order must match the expected column: hardware id, brand, model, OS name, OS
        // release.
        QCOMPARE((QStringList{record->hardwareId, record->brand, record->model, record->osName,
                              record->osRelease}),
                 expected);
    }

    // A root that does not exist has to behave like an empty tree and not as an error of its own.
    void missingRootGivesNoRecord()
    {
        QVERIFY(!LinuxDeviceInfo(QStringLiteral("/nonexistent/velquor-root")).read().has_value());
    }
};

QTEST_GUILESS_MAIN(tst_LinuxDeviceInfo)
#include "tst_linux_device_info.moc"
