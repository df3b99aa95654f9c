#include "ModelTestHelpers.h"
#include "model/MediaUrl.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMediaUrl : public QObject {
    Q_OBJECT

private slots:
    void resolveMediaUrl_data();
    void resolveMediaUrl();
    void urlExtension_data();
    void urlExtension();
    void isImageUrl_data();
    void isImageUrl();
    void mediaCandidates_data();
    void mediaCandidates();
};

void TestMediaUrl::resolveMediaUrl_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");

    const QString base = testBase; // https, port 8443, trailing "/"
    QTest::newRow("empty") << QString() << base << QString();
    QTest::newRow("blanks only") << u"   "_s << base << QString();
    QTest::newRow("absolute path joins the base without its slash")
        << u"/media/a.jpg"_s << base << u"https://signage.test:8443/media/a.jpg"_s;
    QTest::newRow("absolute path is trimmed first")
        << u"  /media/a.jpg \n"_s << base << u"https://signage.test:8443/media/a.jpg"_s;
    QTest::newRow("every trailing slash of the base goes")
        << u"/a.jpg"_s << u" https://srv.test/// "_s << u"https://srv.test/a.jpg"_s;
    QTest::newRow("relative reference with a blank")
        << u"images/my photo.jpg"_s << base << u"https://signage.test:8443/images/my%20photo.jpg"_s;
    QTest::newRow("relative query") << u"?v=2"_s << base << u"https://signage.test:8443/?v=2"_s;
    QTest::newRow("base path is kept for server paths")
        << u"/media/a.jpg"_s << u"https://srv.test/app/"_s << u"https://srv.test/app/media/a.jpg"_s;
    QTest::newRow("scheme-relative takes the base scheme")
        << u"//cdn.example.com/a.jpg"_s << base << u"https://cdn.example.com/a.jpg"_s;
    QTest::newRow("scheme-relative storage path still goes to the server")
        << u"//cdn.example.com/media/a.jpg"_s << base << u"https://signage.test:8443/media/a.jpg"_s;
    QTest::newRow("scheme-relative without base scheme is a server path")
        << u"//cdn.example.com/a.jpg"_s << u"srv"_s << u"srv//cdn.example.com/a.jpg"_s;
    QTest::newRow("localhost media takes scheme host and port of the base")
        << u"http://localhost:8000/media/v.mp4"_s << base << u"https://signage.test:8443/media/v.mp4"_s;
    QTest::newRow("development host keeps query and fragment")
        << u"http://127.0.0.1/clips/v.mp4?v=2#t=5"_s << base
        << u"https://signage.test:8443/clips/v.mp4?v=2#t=5"_s;
    QTest::newRow("any-address host")
        << u"http://0.0.0.0:9000/v.mp4"_s << base << u"https://signage.test:8443/v.mp4"_s;
    QTest::newRow("emulator host") << u"http://10.0.2.2/v.mp4"_s << base
                                   << u"https://signage.test:8443/v.mp4"_s;
    QTest::newRow("development host in capitals")
        << u"HTTP://LOCALHOST/media/a.jpg"_s << base << u"https://signage.test:8443/media/a.jpg"_s;
    QTest::newRow("user information is kept") << u"http://user:pw@localhost/media/a.jpg"_s << base
                                              << u"https://user:pw@signage.test:8443/media/a.jpg"_s;
    QTest::newRow("base without port gives none")
        << u"http://localhost:8000/media/a.jpg"_s << u"http://srv.test"_s << u"http://srv.test/media/a.jpg"_s;
    QTest::newRow("storage prefix on another host")
        << u"https://cdn.example.com/storage/v.mp4"_s << base << u"https://signage.test:8443/storage/v.mp4"_s;
    QTest::newRow("uploads prefix on another host")
        << u"https://cdn.example.com/uploads/v.mp4"_s << base << u"https://signage.test:8443/uploads/v.mp4"_s;
    QTest::newRow("blank in a rewritten path") << u"http://localhost/media/my file.jpg"_s << base
                                               << u"https://signage.test:8443/media/my%20file.jpg"_s;
    QTest::newRow("other host and path unchanged")
        << u"https://cdn.example.com/videos/v.mp4"_s << base << u"https://cdn.example.com/videos/v.mp4"_s;
    QTest::newRow("prefix needs its slash") << u"https://cdn.example.com/mediafiles/v.mp4"_s << base
                                            << u"https://cdn.example.com/mediafiles/v.mp4"_s;
    QTest::newRow("blank in an absolute URL")
        << u"https://cdn.example.com/a b.jpg"_s << base << u"https://cdn.example.com/a%20b.jpg"_s;
    QTest::newRow("data URI left alone, blanks too")
        << u"data:image/png;base64,AA AA"_s << base << u"data:image/png;base64,AA AA"_s;
    QTest::newRow("file URL left alone") << u"file:///tmp/a b.jpg"_s << base << u"file:///tmp/a b.jpg"_s;
    QTest::newRow("other scheme left alone")
        << u"mailto:ops@example.com"_s << base << u"mailto:ops@example.com"_s;
    QTest::newRow("unparseable reference comes back with blanks encoded")
        << u"10.0.2.2:8000/media/a b.mp4"_s << base << u"10.0.2.2:8000/media/a%20b.mp4"_s;
    QTest::newRow("no base: server path stays a path") << u"/media/a.jpg"_s << QString() << u"/media/a.jpg"_s;
    QTest::newRow("no base: development host is kept")
        << u"http://localhost/media/a.jpg"_s << QString() << u"http://localhost/media/a.jpg"_s;
    QTest::newRow("unparseable base is not used to rebuild")
        << u"http://localhost/media/a.jpg"_s << u"http://bad host"_s << u"http://localhost/media/a.jpg"_s;
}

void TestMediaUrl::resolveMediaUrl()
{
    QFETCH(QString, reference);
    QFETCH(QString, base);
    QFETCH(QString, expected);

    QCOMPARE(::resolveMediaUrl(reference, base), expected);
}

void TestMediaUrl::urlExtension_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper-case JPG with query and fragment")
        << u"https://h.test/photos/IMG_01.JPG?size=large#top"_s << u".jpg"_s;
    QTest::newRow("query mentioning another extension") << u"https://h.test/a.mp4?name=b.png"_s << u".mp4"_s;
    QTest::newRow("last extension of several") << u"archive.tar.gz"_s << u".gz"_s;
    QTest::newRow("blanks around a path") << u"  /media/a.webp  "_s << u".webp"_s;
    QTest::newRow("only a dot and an extension") << u"https://h.test/.jpg"_s << QString();
    QTest::newRow("bare dot file name") << u".png"_s << QString();
    QTest::newRow("trailing dot") << u"photo."_s << QString();
    QTest::newRow("dot in a folder only") << u"https://h.test/dir.v2/file"_s << QString();
    QTest::newRow("folder URL") << u"https://h.test/videos/"_s << QString();
    QTest::newRow("no path: the cut text ends with the host") << u"https://h.test?file=a.png"_s << u".test"_s;
    QTest::newRow("unparseable text is cut at the query") << u"10.0.2.2:8000/a.MP4?x=1.png"_s << u".mp4"_s;
    QTest::newRow("unparseable text is cut at the fragment") << u"10.0.2.2:8000/a.gif#x.png"_s << u".gif"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestMediaUrl::urlExtension()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);

    QCOMPARE(::urlExtension(url), expected);
}

void TestMediaUrl::isImageUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("expected");

    for (const auto* extension : {"jpg", "jpeg", "png", "webp", "gif", "bmp", "svg", "avif"}) {
        const QString url = u"https://h.test/media/picture."_s + QString::fromLatin1(extension);
        QTest::addRow("extension %s", extension) << url << true;
    }
    QTest::newRow("upper-case extension") << u"https://h.test/a.JPEG"_s << true;
    QTest::newRow("data image URI") << u"data:image/png;base64,AAAA"_s << true;
    QTest::newRow("data image URI in capitals") << u"DATA:IMAGE/GIF;base64,AAAA"_s << true;
    QTest::newRow("data video URI") << u"data:video/mp4;base64,AAAA"_s << false;
    QTest::newRow("video") << u"https://h.test/a.mp4"_s << false;
    QTest::newRow("no extension") << u"https://h.test/thumbnail"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestMediaUrl::isImageUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, expected);

    QCOMPARE(::isImageUrl(url), expected);
}

// The thirteen places a media reference may sit, in the order they are tried.
void TestMediaUrl::mediaCandidates_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("url first") << R"({"path":"p.mp4","url":"u.mp4"})"_ba << u"u.mp4"_s;
    QTest::newRow("file_url before image_url")
        << R"({"image_url":"i.jpg","file_url":"f.mp4"})"_ba << u"f.mp4"_s;
    QTest::newRow("image_url before src") << R"({"src":"s.mp4","image_url":"i.jpg"})"_ba << u"i.jpg"_s;
    QTest::newRow("src before path") << R"({"path":"p.mp4","src":"s.mp4"})"_ba << u"s.mp4"_s;
    QTest::newRow("blank and null text skipped, path taken")
        << R"({"image_url":"  ","src":"NuLL","path":"clip.mp4"})"_ba << u"clip.mp4"_s;
    QTest::newRow("own keys before media object")
        << R"({"media":{"url":"m.mp4"},"path":"p.mp4"})"_ba << u"p.mp4"_s;
    QTest::newRow("media keys in the same order")
        << R"({"media":{"path":"mp.mp4","file_url":"/media/mf.mp4"}})"_ba << u"/media/mf.mp4"_s;
    QTest::newRow("media before custom content")
        << R"({"custom_content":{"url":"c.mp4"},"media":{"src":"ms.mp4"}})"_ba << u"ms.mp4"_s;
    QTest::newRow("custom content url before image_url")
        << R"({"custom_content":{"image_url":"ci.jpg","url":"cu.mp4"}})"_ba << u"cu.mp4"_s;
    QTest::newRow("custom content image_url before file_url")
        << R"({"custom_content":{"file_url":"cf.mp4","image_url":"ci.jpg"}})"_ba << u"ci.jpg"_s;
    QTest::newRow("custom content src and path are not looked at")
        << R"({"custom_content":{"src":"cs.mp4","path":"cp.mp4"}})"_ba << QString();
    QTest::newRow("candidate is trimmed") << R"({"url":"  spaced.mp4  "})"_ba << u"spaced.mp4"_s;
    QTest::newRow("number in its text form") << R"({"url":42})"_ba << u"42"_s;
    QTest::newRow("media that is not an object") << R"({"media":"m.mp4"})"_ba << QString();
    QTest::newRow("nothing") << R"({"title":"x"})"_ba << QString();
}

void TestMediaUrl::mediaCandidates()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, expected);

    const std::optional<QString> reference = mediaReferenceOf(jsonFrom(item));
    QCOMPARE(reference.value_or(QString()), expected);
    QCOMPARE(mediaUrlOf(jsonFrom(item), testBase),
             expected.isEmpty() ? QString() : ::resolveMediaUrl(expected, testBase));
}

QTEST_GUILESS_MAIN(TestMediaUrl)
#include "tst_media_url.moc"
