/*
 * Checks the decision of what a web view should load, with no browser and no network. One group of
 * rows feeds links and inline HTML to WebLoadPlan::decide and compares the kind, address and
 * referer that come back; the other calls the YouTubeEmbed helpers directly with two spellings of
 * the endpoint. Each test takes its rows from the _data function of the same name, and the decide
 * tests share one fixed set of settings, so a result depends on the row alone.
 */
#include "media/web/WebLoadPlan.h"

#include <QTest>

namespace {

const WebLoadPlan::Settings kSettings{
    .embedEndpoint = QStringLiteral("https://www.youtube-nocookie.com/embed/"),
    .hosts = {.videoHost = QStringLiteral("youtube.com"), .shortHost = QStringLiteral("youtu.be")}};

// The video id stands in it twice, in the path and as playlist, because YouTube's player loops a
// single video only when playlist names it too. The comparison covers the whole string, so the
// order of the parameters counts as well.
const QString kEmbed = QStringLiteral(
    "https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ?autoplay=1&mute=0&controls=0&loop=1"
    "&playlist=dQw4w9WgXcQ&playsinline=1&rel=0&modestbranding=1&enablejsapi=1&iv_load_policy=3&disablekb=1"
    "&fs=0");

} // namespace

class tst_WebLoadPlan : public QObject {
    Q_OBJECT

private slots:
    // An empty id marks a link that must not become an embed. The other rows lead to the same
    // embed address, whatever form the link has and whatever else its query carries.
    void youTubeLinksMapToOneEmbed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        const QString id = QStringLiteral("dQw4w9WgXcQ");
        QTest::newRow("watch") << QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ") << id;
        QTest::newRow("watch with v later in the query")
            << QStringLiteral("https://youtube.com/watch?feature=share&v=dQw4w9WgXcQ&t=3") << id;
        QTest::newRow("short link") << QStringLiteral("https://youtu.be/dQw4w9WgXcQ?si=abc") << id;
        QTest::newRow("shorts") << QStringLiteral("https://www.youtube.com/shorts/dQw4w9WgXcQ") << id;
        QTest::newRow("live") << QStringLiteral("https://www.youtube.com/live/dQw4w9WgXcQ?feature=x") << id;
        QTest::newRow("embed") << QStringLiteral("https://www.youtube.com/embed/dQw4w9WgXcQ") << id;
        QTest::newRow("v and e paths") << QStringLiteral("youtube.com/v/dQw4w9WgXcQ") << id;
        QTest::newRow("two segments then the id")
            << QStringLiteral("https://www.youtube.com/user/name/dQw4w9WgXcQ") << id;
        QTest::newRow("host in capitals, blanks around")
            << QStringLiteral("  HTTPS://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ  ") << id;
        QTest::newRow("mobile host") << QStringLiteral("https://m.youtube.com/watch?v=dQw4w9WgXcQ") << id;
        QTest::newRow("id too short") << QStringLiteral("https://youtu.be/short") << QString();
        // A YouTube id has 11 characters; this one is the usual id without its last letter, so it
        // tests the limit from just below.
        QTest::newRow("id of 10 characters, one short")
            << QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXc") << QString();
        QTest::newRow("channel page without id")
            << QStringLiteral("https://www.youtube.com/@channel") << QString();
        // Path and query are those of a valid watch link, so only the host can be the reason for
        // turning it down.
        QTest::newRow("other host") << QStringLiteral("https://vimeo.com/watch?v=dQw4w9WgXcQ") << QString();
        // In a regular expression an unescaped dot matches any character, and youtube.com would
        // then accept youtubeXcom. The row holds the dot to its literal meaning.
        QTest::newRow("host with a dot where any character would match")
            << QStringLiteral("https://youtubeXcom/watch?v=dQw4w9WgXcQ") << QString();
    }
    void youTubeLinksMapToOneEmbed()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        const WebLoadPlan plan = WebLoadPlan::decide(url, std::nullopt, kSettings);
        // Such a link may still load as an ordinary address, so the test rules out the embed and
        // leaves the kind open otherwise.
        if (id.isEmpty()) {
            QVERIFY(plan.kind != WebLoadPlan::Kind::Embed);
            return;
        }
        QCOMPARE(plan.kind, WebLoadPlan::Kind::Embed);
        // Replacing every occurrence changes both path and playlist, so a row with another id can
        // be checked against the same template.
        QCOMPARE(plan.url.toString(), QString(kEmbed).replace(QStringLiteral("dQw4w9WgXcQ"), id));
        QCOMPARE(plan.referer, QStringLiteral("https://www.youtube-nocookie.com"));
    }

    void endpointWithOrWithoutEmbedPath_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("referer");
        QTest::newRow("with /embed/") << QStringLiteral("http://127.0.0.1:8080/embed/")
                                      << QStringLiteral("http://127.0.0.1:8080/embed/abcdefghijk?")
                                      << QStringLiteral("http://127.0.0.1:8080");
        QTest::newRow("origin only") << QStringLiteral("https://www.youtube-nocookie.com")
                                     << QStringLiteral("https://www.youtube-nocookie.com/embed/abcdefghijk?")
                                     << QStringLiteral("https://www.youtube-nocookie.com");
    }
    void endpointWithOrWithoutEmbedPath()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, prefix);
        QFETCH(QString, referer);
        QVERIFY(
            YouTubeEmbed::embedUrl(endpoint, QStringLiteral("abcdefghijk")).toString().startsWith(prefix));
        QCOMPARE(YouTubeEmbed::refererFor(endpoint), referer);
    }

    void contentChoice_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QVariant>("html");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("inline HTML wins over the address")
            << QStringLiteral("https://youtu.be/dQw4w9WgXcQ") << QVariant(QStringLiteral("<p>hi</p>"))
            << int(WebLoadPlan::Kind::Html) << QString();
        // The HTML is present but holds only white space, which counts the same as no HTML.
        QTest::newRow("blank HTML falls through to the address")
            << QStringLiteral("https://example.org/board") << QVariant(QStringLiteral(" \n\t "))
            << int(WebLoadPlan::Kind::Address) << QStringLiteral("https://example.org/board");
        QTest::newRow("bare host gets the https prefix")
            << QStringLiteral(" example.org/menu ") << QVariant() << int(WebLoadPlan::Kind::Address)
            << QStringLiteral("https://example.org/menu");
        QTest::newRow("plain http stays")
            << QStringLiteral("http://127.0.0.1:8/a") << QVariant() << int(WebLoadPlan::Kind::Address)
            << QStringLiteral("http://127.0.0.1:8/a");
        QTest::newRow("empty address loads nothing")
            << QStringLiteral("   ") << QVariant() << int(WebLoadPlan::Kind::Empty) << QString();
        // The space inside the host name is what QUrl cannot accept; blanks around an address, as
        // in the rows above, are trimmed instead.
        QTest::newRow("address that does not parse") << QStringLiteral("exa mple.org/%%") << QVariant()
                                                     << int(WebLoadPlan::Kind::Invalid) << QString();
    }
    void contentChoice()
    {
        QFETCH(QString, url);
        QFETCH(QVariant, html);
        QFETCH(int, kind);
        QFETCH(QString, loaded);
        // An invalid QVariant in the table stands for no HTML at all, which a plain QString column
        // could not tell from a blank text.
        const std::optional<QString> inlineHtml =
            html.isValid() ? std::optional<QString>(html.toString()) : std::nullopt;
        const WebLoadPlan plan = WebLoadPlan::decide(url, inlineHtml, kSettings);
        QCOMPARE(int(plan.kind), kind);
        // Rows for inline HTML, an empty and an invalid address leave this column empty, and their
        // address is not compared.
        if (!loaded.isEmpty())
            QCOMPARE(plan.url.toString(), loaded);
    }
};

QTEST_GUILESS_MAIN(tst_WebLoadPlan)
#include "tst_web_load_plan.moc"
