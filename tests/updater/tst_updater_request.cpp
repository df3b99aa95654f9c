#include "UpdaterRequest.h"

#include <QTest>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

class TestUpdaterRequest : public QObject {
    Q_OBJECT

private slots:
    // A request says what it wants and nothing else; above all it never names a file.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("accepted");
        const std::string sha(64, 'a');
        const Json install = {{"request", "install"}, {"operation_id", 7}, {"release_id", 3},
                              {"target_build", 6},    {"size", 1000},      {"sha256", sha}};
        const auto with = [&install](const char* key, const Json& value) {
            Json changed = install;
            changed[key] = value;
            return QByteArray::fromStdString(changed.dump());
        };
        const auto without = [&install](const char* key) {
            Json changed = install;
            changed.erase(key);
            return QByteArray::fromStdString(changed.dump());
        };
        QTest::newRow("install") << QByteArray::fromStdString(install.dump()) << true;
        QTest::newRow("install naming a file in the spool")
            << with("path", "/var/lib/velquor-updater/spool/candidate.deb") << false;
        QTest::newRow("install naming a file elsewhere") << with("file", "../../../etc/shadow") << false;
        QTest::newRow("an option for the package tool")
            << with("options", Json::array({"--force-all"})) << false;
        QTest::newRow("upper-case checksum") << with("sha256", std::string(64, 'A')) << false;
        QTest::newRow("no checksum") << without("sha256") << false;
        QTest::newRow("no size") << without("size") << false;
        QTest::newRow("a negative build") << with("target_build", -6) << false;
        QTest::newRow("a build as text") << with("target_build", "6") << false;
        QTest::newRow("status") << QByteArray::fromStdString(Json{{"request", "status"}}.dump()) << true;
        QTest::newRow("ready") << QByteArray::fromStdString(Json{{"request", "ready"}, {"build", 6}}.dump())
                               << true;
        QTest::newRow("ready without a build")
            << QByteArray::fromStdString(Json{{"request", "ready"}}.dump()) << false;
        QTest::newRow("an unknown request")
            << QByteArray::fromStdString(Json{{"request", "shell"}, {"command", "id"}}.dump()) << false;
        QTest::newRow("not JSON") << QByteArray("install /tmp/x.deb") << false;
        QTest::newRow("an array") << QByteArray::fromStdString(Json::array({"install"}).dump()) << false;
    }
    void parse()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, accepted);
        QString error;
        const std::optional<UpdaterRequest> request = UpdaterRequest::parse(line, error);
        QCOMPARE(request.has_value(), accepted);
        QCOMPARE(error.isEmpty(), accepted);
    }

    void installFields()
    {
        QString error;
        const Json line = {{"request", "install"}, {"operation_id", 7}, {"release_id", 3},
                           {"target_build", 6},    {"size", 1000},      {"sha256", std::string(64, 'b')}};
        const std::optional<UpdaterRequest> request =
            UpdaterRequest::parse(QByteArray::fromStdString(line.dump()), error);
        QVERIFY(request);
        QCOMPARE(request->kind, UpdaterRequest::Kind::Install);
        QCOMPARE(request->operationId, 7);
        QCOMPARE(request->releaseId, 3);
        QCOMPARE(request->targetBuild, 6);
        QCOMPARE(request->sizeBytes, 1000);
        QCOMPARE(request->sha256, QString(64, u'b'));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterRequest)
#include "tst_updater_request.moc"
