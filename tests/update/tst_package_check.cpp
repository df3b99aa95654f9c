#include "FakePackageTool.h"
#include "update/PackageCheck.h"

#include <QTest>

namespace {

const QString kSha = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
const QString kServer = QStringLiteral("https://signage.example.com:8443");

UpdateInstallRequest release()
{
    UpdateInstallRequest request;
    request.versionCode = 6;
    request.versionName = QStringLiteral("1.0.0");
    request.downloadUrl = QStringLiteral("https://signage.example.com:8443/files/velquor_1.0.0-6_amd64.deb");
    request.sha256 = kSha;
    request.fileSizeBytes = 1000;
    return request;
}

} // namespace

class TestPackageCheck : public QObject {
    Q_OBJECT

private slots:
    // Before anything is fetched: a checksum, the server's own origin, a size within the limit.
    void release_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sha");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("code");
        const QString url = ::release().downloadUrl;
        QTest::newRow("the server's own file") << url << kSha << qint64(1000) << QString();
        QTest::newRow("upper-case checksum") << url << kSha.toUpper() << qint64(1000) << QString();
        QTest::newRow("no checksum") << url << QString() << qint64(1000) << UpdateFailure::kNoChecksum;
        QTest::newRow("a checksum that is not SHA-256")
            << url << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e") << qint64(1000)
            << UpdateFailure::kNoChecksum;
        QTest::newRow("another host") << QStringLiteral("https://cdn.elsewhere.example/velquor.deb") << kSha
                                      << qint64(1000) << UpdateFailure::kForeignOrigin;
        QTest::newRow("another port of the server's host")
            << QStringLiteral("https://signage.example.com/files/velquor.deb") << kSha << qint64(1000)
            << UpdateFailure::kForeignOrigin;
        QTest::newRow("plain http to the server's host")
            << QStringLiteral("http://signage.example.com:8443/files/velquor.deb") << kSha << qint64(1000)
            << UpdateFailure::kForeignOrigin;
        QTest::newRow("not a web address")
            << QStringLiteral("file:///etc/shadow") << kSha << qint64(1000) << UpdateFailure::kForeignOrigin;
        QTest::newRow("larger than the cache's limit")
            << url << kSha << qint64(5000) << UpdateFailure::kTooLarge;
        QTest::newRow("a size of nothing") << url << kSha << qint64(0) << UpdateFailure::kTooLarge;
    }
    void release()
    {
        QFETCH(QString, url);
        QFETCH(QString, sha);
        QFETCH(qint64, size);
        QFETCH(QString, code);
        UpdateInstallRequest request = ::release();
        request.downloadUrl = url;
        request.sha256 = sha.isEmpty() ? std::nullopt : std::optional(sha);
        request.fileSizeBytes = size;
        const std::optional<UpdateFailure> failure = PackageCheck::checkRelease(request, kServer, 4096);
        QCOMPARE(failure ? failure->code : QString(), code);
        if (failure)
            QVERIFY(!failure->operatorMessage.isEmpty());
    }

    // After the download: what arrived must be the file announced, and a package for this display.
    void downloaded_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("sha");
        QTest::addColumn<bool>("isPackage");
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("architecture");
        QTest::addColumn<QString>("code");
        const QString other =
            QStringLiteral("0000000000000000000000000000000000000000000000000000000000000000");
        const QString velquor = QStringLiteral("velquor");
        const QString amd64 = QStringLiteral("amd64");
        const QString v6 = QStringLiteral("1.0.0-6");
        QTest::newRow("the promised package")
            << qint64(1000) << kSha << true << velquor << v6 << amd64 << QString();
        QTest::newRow("for every architecture")
            << qint64(1000) << kSha << true << velquor << v6 << QStringLiteral("all") << QString();
        QTest::newRow("size mismatch")
            << qint64(999) << kSha << true << velquor << v6 << amd64 << UpdateFailure::kSizeMismatch;
        QTest::newRow("checksum mismatch")
            << qint64(1000) << other << true << velquor << v6 << amd64 << UpdateFailure::kChecksumMismatch;
        QTest::newRow("not a package") << qint64(1000) << kSha << false << QString() << QString() << QString()
                                       << UpdateFailure::kNotAPackage;
        QTest::newRow("another package") << qint64(1000) << kSha << true << QStringLiteral("velquor-tools")
                                         << v6 << amd64 << UpdateFailure::kPackageName;
        QTest::newRow("another architecture") << qint64(1000) << kSha << true << velquor << v6
                                              << QStringLiteral("arm64") << UpdateFailure::kArchitecture;
        QTest::newRow("an older version") << qint64(1000) << kSha << true << velquor
                                          << QStringLiteral("1.0.0-4") << amd64 << UpdateFailure::kNotNewer;
        QTest::newRow("the running version")
            << qint64(1000) << kSha << true << velquor << QStringLiteral("1.0.0-5") << amd64
            << UpdateFailure::kNotNewer;
        QTest::newRow("newer, but not the build promised")
            << qint64(1000) << kSha << true << velquor << QStringLiteral("1.0.0-7") << amd64
            << UpdateFailure::kBuildMismatch;
    }
    void downloaded()
    {
        QFETCH(qint64, size);
        QFETCH(QString, sha);
        QFETCH(bool, isPackage);
        QFETCH(QString, package);
        QFETCH(QString, version);
        QFETCH(QString, architecture);
        QFETCH(QString, code);
        FakePackageTool tool;
        PackageCheck::Downloaded file{size, sha, std::nullopt};
        if (isPackage)
            file.fields = PackageTool::Fields{package, version, architecture};
        const PackageCheck::Expectation expected{QStringLiteral("velquor"), QStringLiteral("1.0.0-5"),
                                                 QStringLiteral("amd64")};
        const std::optional<UpdateFailure> failure =
            PackageCheck::checkDownloaded(::release(), file, expected, tool);
        QCOMPARE(failure ? failure->code : QString(), code);
    }

    void buildOfVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::newRow("revision") << QStringLiteral("1.0.0-7") << qint64(7);
        QTest::newRow("epoch and revision") << QStringLiteral("2:1.0-12") << qint64(12);
        QTest::newRow("no revision") << QStringLiteral("1.0.0") << qint64(-1);
        QTest::newRow("a revision that is no number") << QStringLiteral("1.0.0-1ubuntu2") << qint64(-1);
    }
    void buildOfVersion()
    {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QCOMPARE(PackageCheck::buildOf(version).value_or(-1), build);
    }
};

QTEST_GUILESS_MAIN(TestPackageCheck)
#include "tst_package_check.moc"
