#include "LogCapture.h"
#include "state/ProvisioningFile.h"
#include "state/ProvisioningSources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QByteArray kCode = "SC-7QX2";
const QByteArray kPin = "8142";

} // namespace

Q_DECLARE_METATYPE(ProvisioningFile::Status)

// The provisioning file's reading rules and where the settings come from. What is refused is refused
// whole, with one line that says why; the code and the PIN never appear in a line.
class TestProvisioning : public QObject {
    Q_OBJECT

private slots:
    void fileRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ProvisioningFile::Status>("status");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("problem");
        using S = ProvisioningFile::Status;

        QTest::newRow("address only")
            << QByteArray("{\"server_base_url\": \"https://signage.example.org/\"}") << S::Read
            << u"https://signage.example.org"_s << QString() << QString() << QString();
        QTest::newRow("address, code and PIN")
            << QByteArray("{\"server_base_url\": \"http://10.0.0.5:8080\", \"pairing_code\": \" sc-7qx2 \",\n"
                          "                             \"settings_pin\": \"8142\"}")
            << S::Read << u"http://10.0.0.5:8080"_s << u"SC-7QX2"_s << u"8142"_s << QString();
        QTest::newRow("code without PIN") << QByteArray("{\"pairing_code\": \"BDXV\"}") << S::Read
                                          << QString() << u"BDXV"_s << QString() << QString();
        QTest::newRow("null is not given")
            << QByteArray("{\"server_base_url\": null, \"settings_pin\": \"0007\"}") << S::Read << QString()
            << QString() << u"0007"_s << QString();
        QTest::newRow("empty object")
            << QByteArray("{}") << S::Read << QString() << QString() << QString() << QString();
        QTest::newRow("not JSON says where")
            << QByteArray("{\n  \"pairing_code\": \"SC-7QX2\"\n  \"x\": 1\n}") << S::Malformed << QString()
            << QString() << QString() << u"not JSON (unterminated object at line 3, column 4)"_s;
        QTest::newRow("not an object") << QByteArray("[\"https://a.test\"]") << S::Malformed << QString()
                                       << QString() << QString() << u"not a JSON object"_s;
        QTest::newRow("a PIN as a number")
            << QByteArray("{\"settings_pin\": 8142}") << S::Malformed << QString() << QString() << QString()
            << u"\"settings_pin\" is not text (write it in double quotes)"_s;
        QTest::newRow("a PIN of five digits")
            << QByteArray("{\"settings_pin\": \"81425\"}") << S::Malformed << QString() << QString()
            << QString() << u"\"settings_pin\": the settings PIN must be exactly 4 digits"_s;
        QTest::newRow("an address without a scheme")
            << QByteArray("{\"server_base_url\": \"signage.example.org\"}") << S::Malformed << QString()
            << QString() << QString()
            << u"\"server_base_url\": the server address is not an http:// or https:// address with a host"_s;
        QTest::newRow("a code with a blank inside")
            << QByteArray("{\"pairing_code\": \"SC 7QX2\"}") << S::Malformed << QString() << QString()
            << QString()
            << u"\"pairing_code\": the pairing code may hold only letters, digits and \"-\", at most 10"_s;
        // One bad value refuses the whole file: half of it would pair with the wrong server.
        QTest::newRow("a good address does not survive a bad PIN")
            << QByteArray("{\"server_base_url\": \"https://a.test\", \"settings_pin\": \"12\"}")
            << S::Malformed << QString() << QString() << QString()
            << u"\"settings_pin\": the settings PIN must be exactly 4 digits"_s;
    }

    void fileRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(ProvisioningFile::Status, status);
        QFETCH(QString, server);
        QFETCH(QString, code);
        QFETCH(QString, pin);
        QFETCH(QString, problem);
        const ProvisioningFile::Result result = ProvisioningFile::parse(text);
        QCOMPARE(result.status, status);
        QCOMPARE(result.settings.serverBaseUrl, server);
        QCOMPARE(result.settings.pairingCode, code);
        QCOMPARE(result.settings.settingsPin, pin);
        QCOMPARE(result.problem, problem);
    }

    void anAbsentFileIsNoProvisioningAndNoLine()
    {
        QTemporaryDir dir;
        LogCapture log;
        const Provisioning settings =
            ProvisioningSources::load({dir.filePath(u"system.json"_s), dir.filePath(u"user.json"_s), {}}, {});
        QVERIFY(settings.isEmpty());
        QVERIFY(log.lines().isEmpty());
    }

    void aMalformedFileGivesOneErrorLineAndNothing()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath(u"user.json"_s);
        QVERIFY(
            writeFile(user, "{\"server_base_url\": \"https://a.test\", \"settings_pin\": " + kPin + "x}"));
        LogCapture log;
        const Provisioning settings =
            ProvisioningSources::load({dir.filePath(u"system.json"_s), user, {}}, {});
        QVERIFY(settings.isEmpty());
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.levels().value(0), Log::Level::Error);
        QVERIFY2(log.lines().value(0).startsWith(u"[Provisioning] "_s + user + u" ignored, not JSON ("_s),
                 qPrintable(log.lines().value(0)));
        QVERIFY(!log.lines().value(0).contains(QString::fromLatin1(kPin)));
    }

    void theUsersFileReplacesTheSystemsWhole()
    {
        QTemporaryDir dir;
        const QString system = dir.filePath(u"etc/provisioning.json"_s);
        const QString user = dir.filePath(u"home/provisioning.json"_s);
        QVERIFY(
            writeFile(system, "{\"server_base_url\": \"https://fleet.test\", \"settings_pin\": \"1111\"}"));
        QVERIFY(writeFile(user, "{\"pairing_code\": \"BDXV\"}"));
        LogCapture log;
        const Provisioning settings = ProvisioningSources::load({system, user, {}}, {});
        QCOMPARE(settings.serverBaseUrl, QString());
        QCOMPARE(settings.pairingCode, u"BDXV"_s);
        QCOMPARE(settings.settingsPin, QString());

        QVERIFY(QFile::remove(user));
        const Provisioning fromSystem = ProvisioningSources::load({system, user, {}}, {});
        QCOMPARE(fromSystem.serverBaseUrl, u"https://fleet.test"_s);
        QCOMPARE(fromSystem.settingsPin, u"1111"_s);
    }

    void aNamedFileReplacesBothAndOptionsWinOneByOne()
    {
        QTemporaryDir dir;
        const QString system = dir.filePath(u"system.json"_s);
        const QString named = dir.filePath(u"named.json"_s);
        QVERIFY(writeFile(system, "{\"pairing_code\": \"SYSTEM\"}"));
        QVERIFY(writeFile(named,
                          "{\"server_base_url\": \"https://named.test\", \"pairing_code\": \"NAMED\",\n"
                          "                                     \"settings_pin\": \"2222\"}"));
        Provisioning options;
        options.pairingCode = u"OPTION"_s;
        LogCapture log;
        const Provisioning settings = ProvisioningSources::load({system, {}, named}, options);
        QCOMPARE(settings.serverBaseUrl, u"https://named.test"_s);
        QCOMPARE(settings.pairingCode, u"OPTION"_s);
        QCOMPARE(settings.settingsPin, u"2222"_s);
        QCOMPARE(log.lines(),
                 QStringList{u"[Provisioning] From "_s + named +
                             u" and the command line: server https://named.test, a pairing code, "
                             u"a settings PIN"_s});
    }

    void aNamedFileThatIsNotThereIsSaid()
    {
        QTemporaryDir dir;
        LogCapture log;
        const Provisioning settings =
            ProvisioningSources::load({{}, {}, dir.filePath(u"missing.json"_s)}, {});
        QVERIFY(settings.isEmpty());
        QCOMPARE(log.levelOf(u"not found"_s), Log::Level::Error);
    }

    void unknownSettingsAreNamed()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath(u"user.json"_s);
        QVERIFY(writeFile(user, "{\"pairing-code\": \"BDXV\", \"server_base_url\": \"https://a.test\"}"));
        LogCapture log;
        const Provisioning settings = ProvisioningSources::load({{}, user, {}}, {});
        QCOMPARE(settings.serverBaseUrl, u"https://a.test"_s);
        QCOMPARE(settings.pairingCode, QString());
        QCOMPARE(log.levelOf(u"unknown settings ignored: pairing-code"_s), Log::Level::Warning);
    }

    void theCodeAndThePinAreNeverLogged()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath(u"user.json"_s);
        QVERIFY(writeFile(user, "{\"pairing_code\": \"" + kCode + "\", \"settings_pin\": \"" + kPin + "\"}"));
        LogCapture log;
        const Provisioning settings = ProvisioningSources::load({{}, user, {}}, {});
        QCOMPARE(settings.settingsPin, QString::fromLatin1(kPin));
        // Whoever writes them later (a failed pairing, a careless line) writes stars.
        Log::write(u"Tag", u"pairing "_s + settings.pairingCode + u" with PIN "_s + settings.settingsPin);
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QString::fromLatin1(kCode)), qPrintable(line));
            QVERIFY2(!line.contains(QString::fromLatin1(kPin)), qPrintable(line));
        }
        QCOMPARE(log.lines().last(), u"[Tag] pairing *** with PIN ***"_s);
        Log::forgetSecret(QString::fromLatin1(kCode));
        Log::forgetSecret(QString::fromLatin1(kPin));
    }
};

QTEST_GUILESS_MAIN(TestProvisioning)
#include "tst_provisioning.moc"
