/*
 * Checks how the output of dpkg-deb becomes a package name, version and architecture, and how the
 * arguments for that command are laid out. The table feeds raw output to the parser, which must
 * give all three fields or no result at all. The last test looks only at the order of the
 * arguments and runs no command.
 */
#include "DebianControlFields.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What dpkg-deb prints of a package file, read as the player and its install helper both read it.
class TestDebianControlFields : public QObject {
    Q_OBJECT

private slots:
    void fromDpkgDebOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("version");

        QTest::newRow("the three fields")
            << QByteArray("Package: velquor\nVersion: 1.0.0-6\nArchitecture: amd64\n") << true
            << u"1.0.0-6"_s;
        // The version holds a colon of its own, so a line is split at its first colon only:
        // "Version:1:2.0~rc1-3" gives "1:2.0~rc1-3".
        QTest::newRow("any order, blanks around values")
            << QByteArray("Architecture:  amd64 \nVersion:1:2.0~rc1-3\nPackage: velquor\n") << true
            << u"1:2.0~rc1-3"_s;
        QTest::newRow("a version missing")
            << QByteArray("Package: velquor\nArchitecture: amd64\n") << false << QString();
        // A field with only blanks after the colon counts as missing.
        QTest::newRow("an empty value")
            << QByteArray("Package: velquor\nVersion: \nArchitecture: amd64\n") << false << QString();
        QTest::newRow("not dpkg-deb's answer")
            << QByteArray("dpkg-deb: error: 'x' is not a Debian format archive\n") << false << QString();
        QTest::newRow("nothing") << QByteArray() << false << QString();
    }
    void fromDpkgDebOutput()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, read);
        QFETCH(QString, version);
        const std::optional<DebianControlFields> fields = DebianControlFields::fromDpkgDebOutput(output);
        QCOMPARE(fields.has_value(), read);
        // An empty optional must not be dereferenced, so rows without a result end here.
        if (!read)
            return;
        QCOMPARE(fields->package, u"velquor"_s);
        QCOMPARE(fields->version, version);
        QCOMPARE(fields->architecture, u"amd64"_s);
    }

    // The path is never taken for an option, whatever its name.
    void thePathComesAfterTheEndOfOptions()
    {
        // The file name looks like a real option. indexOf() gives -1 for a missing "--", which
        // would pass the comparison alone, hence the check before it.
        const QStringList arguments = DebianControlFields::dpkgDebArguments(u"--admindir=/tmp/x.deb"_s);
        QVERIFY(arguments.indexOf(u"--"_s) >= 0);
        QVERIFY(arguments.indexOf(u"--"_s) < arguments.indexOf(u"--admindir=/tmp/x.deb"_s));
    }
};

QTEST_GUILESS_MAIN(TestDebianControlFields)
#include "tst_debian_control_fields.moc"
