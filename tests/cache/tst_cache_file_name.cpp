#include "cache/CacheFileName.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

QString md5(const QString& key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

// The names the cache gives its files, the extensions taken from Content-Type and the usable sizes.
class TestCacheFileName : public QObject {
    Q_OBJECT

private slots:
    void extensionFromTheUrl_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("extension");

        const QString host = QStringLiteral("https://cms.example.com/media/");
        QTest::newRow("jpg picture keeps its extension") << host + QStringLiteral("a.jpg") << true << ".jpg";
        QTest::newRow("upper-case MP4 is written in lower case")
            << host + QStringLiteral("Clip.MP4") << false << ".mp4";
        QTest::newRow("no extension: pictures get .img")
            << host + QStringLiteral("picture") << true << ".img";
        QTest::newRow("no extension: videos get .mp4") << host + QStringLiteral("movie") << false << ".mp4";
        QTest::newRow("query and fragment are not part of the segment")
            << host + QStringLiteral("a.webm?v=2#t=1") << false << ".webm";
        QTest::newRow("trailing dot is no extension") << host + QStringLiteral("odd.") << false << ".mp4";
        QTest::newRow("a segment that is only an extension keeps it")
            << host + QStringLiteral(".png") << true << ".png";
        QTest::newRow("eleven characters with the dot are allowed")
            << host + QStringLiteral("a.abcdefghij") << false << ".abcdefghij";
        QTest::newRow("twelve characters are too long")
            << host + QStringLiteral("a.abcdefghijk") << false << ".mp4";
        QTest::newRow("characters outside a-z and 0-9 are refused")
            << host + QStringLiteral("a.tar-gz") << false << ".mp4";
        QTest::newRow("folder with a dot does not count")
            << host + QStringLiteral("v1.2/file") << true << ".img";
        QTest::newRow("path ending in a slash has no segment")
            << host + QStringLiteral("dir/") << false << ".mp4";
        QTest::newRow("escaped dot is decoded first") << host + QStringLiteral("a%2Epng") << true << ".png";
        QTest::newRow("unparsable key keeps the default") << QStringLiteral("http://[::1") << true << ".img";
    }
    void extensionFromTheUrl()
    {
        QFETCH(QString, key);
        QFETCH(bool, image);
        QFETCH(QString, extension);
        QCOMPARE(cacheFileName(key, image), QStringLiteral("media_") + md5(key) + extension);
    }

    void explicitExtensionWins()
    {
        const QString key = QStringLiteral("https://cms.example.com/media/a.jpg");
        QCOMPARE(cacheFileName(key, true, QStringLiteral(".webp")),
                 QStringLiteral("media_") + md5(key) + ".webp");
        // Given as is, even when empty.
        QCOMPARE(cacheFileName(key, true, QString()), QStringLiteral("media_") + md5(key));
    }

    void digestIsOfTheUtf8Key()
    {
        const QString key = QStringLiteral("https://cms.example.com/media/صورة.png");
        QCOMPARE(
            cacheFileName(key, true).mid(6, 32),
            QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex()));
        QCOMPARE(cacheFileName(key, true).mid(6, 32), cacheFileName(key, true).mid(6, 32).toLower());
    }

    void extensionForMimeType_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("extension"); // "-" for none

        QTest::newRow("jpeg") << "image/jpeg"
                              << ".jpg";
        QTest::newRow("jpg alias") << "image/jpg"
                                   << ".jpg";
        QTest::newRow("png with parameters and blanks") << " IMAGE/PNG ; charset=binary"
                                                        << ".png";
        QTest::newRow("webp") << "image/webp"
                              << ".webp";
        QTest::newRow("gif") << "image/gif"
                             << ".gif";
        QTest::newRow("svg") << "image/svg+xml"
                             << ".svg";
        QTest::newRow("bmp") << "image/bmp"
                             << ".bmp";
        QTest::newRow("avif") << "image/avif"
                              << ".avif";
        QTest::newRow("mp4") << "video/mp4"
                             << ".mp4";
        QTest::newRow("webm") << "Video/WebM"
                              << ".webm";
        QTest::newRow("quicktime is not in the table") << "video/quicktime"
                                                       << "-";
        QTest::newRow("octet stream is not in the table") << "application/octet-stream"
                                                          << "-";
        QTest::newRow("prefix of a known type is not it") << "image/pngx"
                                                          << "-";
        QTest::newRow("missing type") << ""
                                      << "-";
    }
    void extensionForMimeType()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, extension);
        const std::optional<QString> result = ::extensionForMimeType(contentType);
        if (extension == u"-")
            QVERIFY(!result);
        else
            QCOMPARE(result.value_or(QStringLiteral("none")), extension);
    }
};

QTEST_GUILESS_MAIN(TestCacheFileName)
#include "tst_cache_file_name.moc"
