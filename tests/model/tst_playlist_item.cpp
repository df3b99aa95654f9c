#include "ModelTestHelpers.h"
#include "model/ContentType.h"
#include "model/WebContent.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPlaylistItem : public QObject {
    Q_OBJECT

private:
    static PlaylistItem parse(const QByteArray& text) { return parsePlaylistItem(jsonFrom(text), testBase); }

private slots:
    void fields();
    void imageWord_data();
    void imageWord();
    void typeDecision_data();
    void typeDecision();
    void kinds_data();
    void kinds();
    void urlRules_data();
    void urlRules();
    void webContent_data();
    void webContent();
    void sourceMap();
};

void TestPlaylistItem::fields()
{
    const PlaylistItem item = parse(
        R"({"id":"12","title":7,"duration":"9","url":"/media/a.mp4", "custom_content":{"b":1,"a":2.0}})");
    QCOMPARE(item.id(), 12);
    QCOMPARE(item.title(), u"7"_s);
    QCOMPARE(item.durationSeconds(), 9);
    QCOMPARE(item.url(), std::optional(testRoot + u"/media/a.mp4"_s));
    QVERIFY(item.customContent());
    QCOMPARE(item.customContentText(), std::string(R"({"b":1,"a":2.0})"));

    const PlaylistItem bare = parse("{}");
    QCOMPARE(bare.id(), 0);
    QCOMPARE(bare.title(), QString());
    QCOMPARE(bare.durationSeconds(), 15);
    QVERIFY(!bare.url());
    QVERIFY(!bare.customContent());
    QCOMPARE(bare.customContentText(), std::string("null"));

    QVERIFY(!parse(R"({"custom_content":[1,2]})").customContent());
}

void TestPlaylistItem::imageWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    for (const auto* word : {"image", "photo", "img", "picture", "banner"}) {
        QTest::addRow("%s", word) << QString::fromLatin1(word) << true;
    }
    QTest::newRow("capitals and blanks") << u"  Picture "_s << true;
    QTest::newRow("image MIME type") << u"IMAGE/PNG"_s << true;
    QTest::newRow("images is not a word") << u"images"_s << false;
    QTest::newRow("video") << u"video"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPlaylistItem::imageWord()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);

    QCOMPARE(isImageWord(text), expected);
}

// Each row names the step of the type decision that settles it.
void TestPlaylistItem::typeDecision_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("type");

    QTest::newRow("1: image word") << R"({"type":"photo"})"_ba << u"image"_s;
    QTest::newRow("1: image word beats a video MIME type")
        << R"({"type":"banner","mime_type":"video/mp4"})"_ba << u"image"_s;
    QTest::newRow("1: media type used when the item has none")
        << R"({"media":{"type":"Picture"}})"_ba << u"image"_s;
    QTest::newRow("2: empty type with image MIME type")
        << R"({"type":"","mime_type":"image/jpeg"})"_ba << u"image"_s;
    QTest::newRow("2: image MIME type beats type video")
        << R"({"type":"video","mimeType":" IMAGE/GIF "})"_ba << u"image"_s;
    QTest::newRow("2: video MIME type beats an image URL")
        << R"({"url":"/media/a.jpg","media":{"mime_type":"video/mp4"}})"_ba << u"video"_s;
    QTest::newRow("2: custom content MIME type")
        << R"({"custom_content":{"mime_type":"image/webp"}})"_ba << u"image"_s;
    QTest::newRow("2: first present MIME type wins even when empty")
        << R"({"mime_type":"","mimeType":"image/png"})"_ba << u"video"_s;
    QTest::newRow("3: media is_image truthy")
        << R"({"type":"text","media":{"is_image":"yes"}})"_ba << u"image"_s;
    QTest::newRow("3: item is_image one") << R"({"is_image":1,"url":"/media/a.mp4"})"_ba << u"image"_s;
    QTest::newRow("3: is_image no decides nothing") << R"({"is_image":"no"})"_ba << u"video"_s;
    QTest::newRow("4: media type image word under another item type")
        << R"({"type":"website","media":{"type":"image"}})"_ba << u"image"_s;
    QTest::newRow("5: html is never a picture") << R"({"type":"html","url":"/media/a.jpg"})"_ba << u"html"_s;
    QTest::newRow("5: split type with picture URL")
        << R"({"type":"Split_Screen","url":"/media/a.png"})"_ba << u"split_screen"_s;
    QTest::newRow("5: youtube with picture URL")
        << R"({"type":"youtube","url":"/media/a.png"})"_ba << u"youtube"_s;
    QTest::newRow("6: url type with picture URL")
        << R"({"type":"url","url":"https://example.com/a.png"})"_ba << u"image"_s;
    QTest::newRow("6: web type with picture URL")
        << R"({"type":"web","url":"/media/a.svg"})"_ba << u"image"_s;
    QTest::newRow("6: url type without extension")
        << R"({"type":"url","url":"https://example.com/page"})"_ba << u"url"_s;
    QTest::newRow("6: no type and a video URL") << R"({"url":"/media/a.mp4"})"_ba << u"video"_s;
    QTest::newRow("6: is_video has no influence")
        << R"({"is_video":true,"url":"/media/a.png"})"_ba << u"image"_s;
    QTest::newRow("type in capitals is lowered") << R"({"type":" Announcement "})"_ba << u"announcement"_s;
    QTest::newRow("media type in capitals") << R"({"media":{"type":"Video"}})"_ba << u"video"_s;
    QTest::newRow("empty item type does not fall back to media type")
        << R"({"type":"","media":{"type":"text"}})"_ba << u"video"_s;
    QTest::newRow("numeric type in its text form") << R"({"type":3})"_ba << u"3"_s;
}

void TestPlaylistItem::typeDecision()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, type);

    QCOMPARE(parse(item).type(), type);
}

void TestPlaylistItem::kinds_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("kind");

    QTest::newRow("video with media file_url path")
        << R"({"type":"video","media":{"file_url":"/media/v.mp4"}})"_ba << u"video"_s;
    QTest::newRow("photo without URL is an image") << R"({"type":"photo"})"_ba << u"image"_s;
    QTest::newRow("url type with png is an image")
        << R"({"type":"url","url":"https://example.com/a.png"})"_ba << u"image"_s;
    QTest::newRow("url type without extension is web")
        << R"({"type":"url","url":"https://example.com/p"})"_ba << u"web"_s;
    QTest::newRow("Announcement is text") << R"({"type":"Announcement"})"_ba << u"text"_s;
    for (const auto* word : {"text", "notice", "message"}) {
        QTest::addRow("%s is text", word)
            << QByteArray(R"({"type":")" + QByteArray(word) + R"("})") << u"text"_s;
    }
    QTest::newRow("text wins over a web address")
        << R"({"type":"text","url":"https://example.com/page.html"})"_ba << u"text"_s;
    for (const auto* word : {"split_screen", "split", "multi_video"}) {
        QTest::addRow("%s is split", word)
            << QByteArray(R"({"type":")" + QByteArray(word) + R"("})") << u"split"_s;
    }
    QTest::newRow("empty zones array makes a video item split")
        << R"({"type":"video","custom_content":{"zones":[]}})"_ba << u"split"_s;
    QTest::newRow("slots of any kind make it split")
        << R"({"custom_content":{"slots":"x"}})"_ba << u"split"_s;
    QTest::newRow("null zones do not") << R"({"custom_content":{"zones":null}})"_ba << u"video"_s;
    QTest::newRow("split wins over web")
        << R"({"type":"split","url":"https://www.youtube.com/x"})"_ba << u"split"_s;
    for (const auto* word : {"web", "website", "webpage", "html", "app", "live"}) {
        QTest::addRow("%s is web", word)
            << QByteArray(R"({"type":")" + QByteArray(word) + R"("})") << u"web"_s;
    }
    QTest::newRow("youtube host in capitals is web")
        << R"({"url":"https://WWW.YOUTUBE.COM/watch?v=1"})"_ba << u"web"_s;
    QTest::newRow("short-link host is web") << R"({"url":"https://youtu.be/abc"})"_ba << u"web"_s;
    QTest::newRow("page ending .HTM is web") << R"({"url":"https://example.com/a.HTM"})"_ba << u"web"_s;
    QTest::newRow("page ending .php is web") << R"({"url":"https://example.com/board.php"})"_ba << u"web"_s;
    QTest::newRow("youtube type on a plain page is a video")
        << R"({"type":"youtube","url":"https://example.com/embed"})"_ba << u"video"_s;
    QTest::newRow("iframe type on a plain page is a video")
        << R"({"type":"iframe","url":"https://example.com/page"})"_ba << u"video"_s;
    QTest::newRow("picture URL without a type") << R"({"url":"/media/a.jpeg?x=1"})"_ba << u"image"_s;
    QTest::newRow("nothing at all is a video") << R"({})"_ba << u"video"_s;
}

void TestPlaylistItem::kinds()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, kind);

    const PlaylistItem parsed = parse(item);
    QCOMPARE(itemKind(parsed), kind);
}

void TestPlaylistItem::urlRules_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("url"); // empty: none

    QTest::newRow("media file_url path follows the server base")
        << R"({"type":"video","media":{"file_url":"/media/v.mp4"}})"_ba << testRoot + u"/media/v.mp4"_s;
    QTest::newRow("blank image_url and null src give way to path")
        << R"({"image_url":" ","src":"null","path":"clips/intro.mp4"})"_ba
        << testRoot + u"/clips/intro.mp4"_s;
    QTest::newRow("no candidate gives none") << R"({"type":"photo"})"_ba << QString();
    QTest::newRow("only null text gives none") << R"({"url":"NULL","media":{"url":"  "}})"_ba << QString();
}

void TestPlaylistItem::urlRules()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, url);

    QCOMPARE(parse(item).url(), url.isEmpty() ? std::nullopt : std::optional(url));
}

void TestPlaylistItem::webContent_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("html"); // "-": none
    QTest::addColumn<qint64>("refresh");

    QTest::newRow("custom url is not resolved")
        << R"({"type":"web","url":"/media/x","custom_content":{"url":"/board","refresh_interval":60}})"_ba
        << u"/board"_s << u"-"_s << qint64(60);
    QTest::newRow("item url when custom has none")
        << R"({"type":"web","url":"/pages/a"})"_ba << testRoot + u"/pages/a"_s << u"-"_s << qint64(0);
    QTest::newRow("no address at all") << R"({"type":"web"})"_ba << QString() << u"-"_s << qint64(0);
    QTest::newRow("inline html") << R"({"type":"web","custom_content":{"html":"<p>Hi</p>"}})"_ba << QString()
                                 << u"<p>Hi</p>"_s << qint64(0);
    QTest::newRow("content counts as html for the html type")
        << R"({"type":"HTML","custom_content":{"content":"<b>x</b>"}})"_ba << QString() << u"<b>x</b>"_s
        << qint64(0);
    QTest::newRow("content is ignored for other types")
        << R"({"type":"web","custom_content":{"content":"<b>x</b>"}})"_ba << QString() << u"-"_s << qint64(0);
    QTest::newRow("refresh interval as text")
        << R"({"type":"web","custom_content":{"refresh_interval":" 30 "}})"_ba << QString() << u"-"_s
        << qint64(30);
    QTest::newRow("real refresh interval is none")
        << R"({"type":"web","custom_content":{"refresh_interval":30.0}})"_ba << QString() << u"-"_s
        << qint64(0);
    QTest::newRow("word refresh interval is none")
        << R"({"type":"web","custom_content":{"refresh_interval":"often"}})"_ba << QString() << u"-"_s
        << qint64(0);
}

void TestPlaylistItem::webContent()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, address);
    QFETCH(QString, html);
    QFETCH(qint64, refresh);

    const WebContent content = webContentOf(parse(item));
    QCOMPARE(content.address(), address);
    QCOMPARE(content.html(), html == u"-" ? std::nullopt : std::optional(html));
    QCOMPARE(content.refreshIntervalSeconds(), refresh);
}

void TestPlaylistItem::sourceMap()
{
    const PlaylistItem item = parse(
        R"({"id":5,"title":"Promo","duration":25,"url":"/x.mp4", "custom_content":{"zones":[],"layout":"two_rows"}})");
    QCOMPARE(
        QString::fromStdString(itemSourceMap(item).dump()),
        uR"({"id":5,"title":"Promo","duration":25,"custom_content":{"zones":[],"layout":"two_rows"}})"_s);
    QCOMPARE(QString::fromStdString(itemSourceMap(parse(R"({"id":6})")).dump()),
             uR"({"id":6,"title":"","duration":15,"custom_content":null})"_s);
}

QTEST_GUILESS_MAIN(TestPlaylistItem)
#include "tst_playlist_item.moc"
