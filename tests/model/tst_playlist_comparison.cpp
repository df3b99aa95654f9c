#include "ModelTestHelpers.h"
#include "model/PlaylistComparison.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestPlaylistComparison : public QObject {
    Q_OBJECT

private:
    static ScreenConfig config(const QByteArray& text) { return parseScreenConfig(jsonFrom(text), testBase); }

private slots:
    void samePlaylist_data();
    void samePlaylist();
    void nothingShownYetMeansChanged();
    void customContentDecidedByItsText_data();
    void customContentDecidedByItsText();
};

void TestPlaylistComparison::samePlaylist_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("same");

    const QByteArray base =
        R"({"playlist":{"id":7,"items":[)"
        R"({"id":1,"type":"video","url":"/a.mp4","duration":10,"custom_content":{"b":1,"a":2}},)"
        R"({"id":2,"type":"image","url":"/b.png"}]}})";
    QTest::newRow("identical playlists") << base << base << true;
    QTest::newRow("everything else may change")
        << base
        << R"({"ticker":{"enabled":true},"screen":{"revision":9},"playlist":{"name":"renamed","id":7,"items":[)"
           R"({"duration":10,"title":"new title","id":1,"type":"video","url":"/a.mp4","custom_content":{"b":1,"a":2}},)"
           R"({"id":2,"type":"image","url":"/b.png","title":"other"}]}})"_ba
        << true;
    QTest::newRow("URL written differently but resolving the same")
        << base
        << R"({"playlist":{"id":7,"items":[)"
           R"({"id":1,"type":"video","media":{"file_url":"http://localhost/a.mp4"},"duration":"10","custom_content":{"b":1,"a":2}},)"
           R"({"id":2,"type":"Photo","url":" /b.png "}]}})"_ba
        << true;
    QTest::newRow("custom content members reordered")
        << base
        << R"({"playlist":{"id":7,"items":[)"
           R"({"id":1,"type":"video","url":"/a.mp4","duration":10,"custom_content":{"a":2,"b":1}},)"
           R"({"id":2,"type":"image","url":"/b.png"}]}})"_ba
        << false;
    QTest::newRow("integer became a real in custom content")
        << base
        << R"({"playlist":{"id":7,"items":[)"
           R"({"id":1,"type":"video","url":"/a.mp4","duration":10,"custom_content":{"b":1.0,"a":2}},)"
           R"({"id":2,"type":"image","url":"/b.png"}]}})"_ba
        << false;
    QTest::newRow("different playlist id")
        << base << QByteArray(base).replace(R"("id":7)", R"("id":8)") << false;
    QTest::newRow("item id changed") << base << QByteArray(base).replace(R"("id":2)", R"("id":3)") << false;
    QTest::newRow("url changed") << base << QByteArray(base).replace("/b.png", "/c.png") << false;
    QTest::newRow("url dropped") << base << QByteArray(base).replace(R"("url":"/b.png")", R"("url":null)")
                                 << false;
    QTest::newRow("duration changed")
        << base << QByteArray(base).replace(R"("duration":10)", R"("duration":11)") << false;
    QTest::newRow("type changed") << base << QByteArray(base).replace(R"("type":"video")", R"("type":"web")")
                                  << false;
    QTest::newRow("custom content dropped")
        << base << QByteArray(base).replace(R"(,"custom_content":{"b":1,"a":2})", "") << false;
    QTest::newRow("item appended") << base
                                   << QByteArray(base).replace(R"("/b.png"})", R"("/b.png"},{"id":3})")
                                   << false;
    QTest::newRow("items swapped") << R"({"playlist":{"id":1,"items":[{"id":1},{"id":2}]}})"_ba
                                   << R"({"playlist":{"id":1,"items":[{"id":2},{"id":1}]}})"_ba << false;
    QTest::newRow("no playlist equals no playlist") << "{}"_ba
                                                    << R"({"playlist":"gone"})"_ba << true;
    QTest::newRow("playlist appeared") << "{}"_ba
                                       << R"({"playlist":{}})"_ba << false;
    QTest::newRow("playlist went away") << R"({"playlist":{}})"_ba
                                        << "{}"_ba << false;
    QTest::newRow("empty playlists with id zero") << R"({"playlist":{}})"_ba
                                                  << R"({"playlist":{"id":0,"items":[]}})"_ba << true;
}

void TestPlaylistComparison::samePlaylist()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, same);

    QCOMPARE(::samePlaylist(config(before), config(after)), same);
}

void TestPlaylistComparison::nothingShownYetMeansChanged()
{
    QVERIFY(!::samePlaylist(std::nullopt, config("{}")));
    QVERIFY(!::samePlaylist(std::nullopt, config(R"({"playlist":{"id":1}})")));
}

// Values built in code can hold what JSON text never reads into: the comparison still goes by the
// text each item's content is written as.
void TestPlaylistComparison::customContentDecidedByItsText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("same");

    QTest::newRow("invalid UTF-8 written alike") << "\xff"_ba
                                                 << "\xfe"_ba << true;
    QTest::newRow("invalid UTF-8 against a letter") << "\xff"_ba
                                                    << "a"_ba << false;
    QTest::newRow("the same invalid UTF-8") << "x\xff"_ba
                                            << "x\xff"_ba << true;
}

void TestPlaylistComparison::customContentDecidedByItsText()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, same);

    const auto withText = [](const QByteArray& text) {
        const Json item = {{"id", 1}, {"type", "text"}, {"custom_content", {{"text", text.toStdString()}}}};
        return parseScreenConfig(Json{{"playlist", {{"id", 1}, {"items", Json::array({item})}}}}, testBase);
    };
    QCOMPARE(::samePlaylist(withText(before), withText(after)), same);
}

QTEST_GUILESS_MAIN(TestPlaylistComparison)
#include "tst_playlist_comparison.moc"
