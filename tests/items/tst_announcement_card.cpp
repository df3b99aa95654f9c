#include "ManualClock.h"
#include "PlaybackFixtures.h"
#include "items/announcement/AnnouncementCard.h"
#include "items/announcement/AnnouncementCardLayout.h"
#include "items/announcement/AnnouncementContent.h"
#include "items/announcement/AnnouncementIcon.h"

#include <QTest>

class TestAnnouncementCard : public QObject {
    Q_OBJECT

private slots:
    // --- Reading the content

    void contentFromMap_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("durationSeconds");
        QTest::addColumn<QString>("badgeText");
        QTest::addColumn<QString>("iconName");

        const QString defaultTitle = QStringLiteral("إعلان رسمي");
        const QString defaultBadge = QStringLiteral("إعلان وتنبيه");
        QTest::newRow("empty map gives every default") << QByteArray("{}") << defaultTitle << QString() << 15
                                                       << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("custom title wins, trimmed")
            << QByteArray(R"({"title":"Item","custom_content":{"title":"  Card  "}})")
            << QStringLiteral("Card") << QString() << 15 << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("blank custom title falls back to the item title")
            << QByteArray(R"({"title":" Item ","custom_content":{"title":"   "}})") << QStringLiteral("Item")
            << QString() << 15 << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("blank titles everywhere give the default")
            << QByteArray(R"({"title":"  ","custom_content":{"title":""}})") << defaultTitle << QString()
            << 15 << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("a number title is its text")
            << QByteArray(R"({"custom_content":{"title":2026}})") << QStringLiteral("2026") << QString() << 15
            << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("message is the body when body and content are missing")
            << QByteArray(R"({"custom_content":{"message":" hello ","text":"no"}})") << defaultTitle
            << QStringLiteral(" hello ") << 15 << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("body before content before message")
            << QByteArray(R"({"custom_content":{"message":"m","content":"c","body":"b"}})") << defaultTitle
            << QStringLiteral("b") << 15 << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("a null body is skipped")
            << QByteArray(R"({"custom_content":{"body":null,"text":"t"}})") << defaultTitle
            << QStringLiteral("t") << 15 << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("item duration zero gives fifteen despite the custom thirty")
            << QByteArray(R"({"duration":0,"custom_content":{"duration":30}})") << defaultTitle << QString()
            << 15 << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("a zone without duration takes the custom one")
            << QByteArray(R"({"custom_content":{"duration":30}})") << defaultTitle << QString() << 30
            << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("duration as integer text")
            << QByteArray(R"({"custom_content":{"duration":" 12 "}})") << defaultTitle << QString() << 12
            << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("a real duration with a fraction gives fifteen")
            << QByteArray(R"({"custom_content":{"duration":7.5}})") << defaultTitle << QString() << 15
            << defaultBadge << QStringLiteral("campaign");
        QTest::newRow("a negative duration gives fifteen")
            << QByteArray(R"({"duration":-3})") << defaultTitle << QString() << 15 << defaultBadge
            << QStringLiteral("campaign");
        QTest::newRow("badge falls back to its short key")
            << QByteArray(R"({"custom_content":{"badge":"VIP"}})") << defaultTitle << QString() << 15
            << QStringLiteral("VIP") << QStringLiteral("campaign");
        QTest::newRow("an empty badge text stays empty")
            << QByteArray(R"({"custom_content":{"badge_text":"","badge":"x"}})") << defaultTitle << QString()
            << 15 << QString() << QStringLiteral("campaign");
        QTest::newRow("icon_type when there is no icon")
            << QByteArray(R"({"custom_content":{"icon_type":"bell"}})") << defaultTitle << QString() << 15
            << defaultBadge << QStringLiteral("bell");
        QTest::newRow("custom content that is not an object counts as empty")
            << QByteArray(R"({"title":"T","custom_content":"body"})") << QStringLiteral("T") << QString()
            << 15 << defaultBadge << QStringLiteral("campaign");
    }
    void contentFromMap()
    {
        QFETCH(QByteArray, map);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(int, durationSeconds);
        QFETCH(QString, badgeText);
        QFETCH(QString, iconName);
        const AnnouncementContent content = AnnouncementContent::fromMap(Json::parse(map.toStdString()));
        QCOMPARE(content.title(), title);
        QCOMPARE(content.body(), body);
        QCOMPARE(content.durationSeconds(), durationSeconds);
        QCOMPARE(content.badgeText(), badgeText);
        QCOMPARE(content.iconName(), iconName);
    }

    void colours_data()
    {
        QTest::addColumn<QByteArray>("customContent");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("badge");

        const QColor slate(15, 23, 42);
        const QColor indigo(79, 70, 229);
        const QColor white(Qt::white);
        QTest::newRow("defaults") << QByteArray("{}") << slate << white << indigo;
        QTest::newRow("bgColor of six digits with # is opaque")
            << QByteArray("{\"bgColor\":\"#1a2b3c\"}") << QColor(0x1a, 0x2b, 0x3c) << white << indigo;
        QTest::newRow("0x and eight digits from 80 is half transparent")
            << QByteArray(R"({"background_color":"0x80FF0000"})") << QColor(255, 0, 0, 0x80) << white
            << indigo;
        QTest::newRow("a colour name gives the default slate")
            << QByteArray("{\"background_color\":\"blue\",\"bgColor\":\"#ffffff\"}") << slate << white
            << indigo;
        QTest::newRow("a null background_color defers to bgColor")
            << QByteArray(R"({"background_color":null,"bgColor":"00ff00"})") << QColor(0, 255, 0) << white
            << indigo;
        QTest::newRow("a number is read through its text")
            << QByteArray(R"({"color":123456})") << slate << QColor(0x12, 0x34, 0x56) << indigo;
        QTest::newRow("text_color before color, blanks trimmed")
            << QByteArray("{\"text_color\":\"  #000000 \",\"color\":\"#ff0000\"}") << slate << QColor(0, 0, 0)
            << indigo;
        QTest::newRow("badge colour with 0x and six digits")
            << QByteArray(R"({"badge_color":"0x00ff00"})") << slate << white << QColor(0, 255, 0);
        QTest::newRow("empty text gives the fallback")
            << QByteArray(R"({"badge_color":"  "})") << slate << white << indigo;
        QTest::newRow("nine digits give the fallback")
            << QByteArray("{\"badge_color\":\"#123456789\"}") << slate << white << indigo;
        QTest::newRow("a boolean gives the fallback")
            << QByteArray(R"({"text_color":true})") << slate << white << indigo;
    }
    void colours()
    {
        QFETCH(QByteArray, customContent);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(QColor, badge);
        Json map = Json::object();
        map["custom_content"] = Json::parse(customContent.toStdString());
        const AnnouncementContent content = AnnouncementContent::fromMap(map);
        QCOMPARE(content.backgroundColor(), background);
        QCOMPARE(content.textColor(), text);
        QCOMPARE(content.badgeColor(), badge);
    }

    void icons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("icon");
        QTest::newRow("info") << QStringLiteral("info") << int(AnnouncementIcon::Info);
        QTest::newRow("information") << QStringLiteral("information") << int(AnnouncementIcon::Info);
        QTest::newRow("warning") << QStringLiteral("warning") << int(AnnouncementIcon::Warning);
        QTest::newRow("alert") << QStringLiteral("alert") << int(AnnouncementIcon::Warning);
        QTest::newRow("event") << QStringLiteral("event") << int(AnnouncementIcon::Calendar);
        QTest::newRow("calendar") << QStringLiteral("calendar") << int(AnnouncementIcon::Calendar);
        QTest::newRow("celebration") << QStringLiteral("celebration") << int(AnnouncementIcon::PartyPopper);
        QTest::newRow("party in capitals with blanks")
            << QStringLiteral("  PARTY ") << int(AnnouncementIcon::PartyPopper);
        QTest::newRow("notification") << QStringLiteral("notification") << int(AnnouncementIcon::Bell);
        QTest::newRow("bell") << QStringLiteral("Bell") << int(AnnouncementIcon::Bell);
        QTest::newRow("star") << QStringLiteral("star") << int(AnnouncementIcon::Star);
        QTest::newRow("vip") << QStringLiteral("vip") << int(AnnouncementIcon::Star);
        QTest::newRow("ramadan") << QStringLiteral("ramadan") << int(AnnouncementIcon::Crescent);
        QTest::newRow("crescent") << QStringLiteral("crescent") << int(AnnouncementIcon::Crescent);
        QTest::newRow("campaign") << QStringLiteral("campaign") << int(AnnouncementIcon::Megaphone);
        QTest::newRow("outside the table") << QStringLiteral("rocket") << int(AnnouncementIcon::Megaphone);
        QTest::newRow("empty") << QString() << int(AnnouncementIcon::Megaphone);
    }
    void icons()
    {
        QFETCH(QString, name);
        QFETCH(int, icon);
        QCOMPARE(int(AnnouncementIcon::fromName(name)), icon);
    }

    // --- Size classes

    void sizeClass_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("titleSize");
        QTest::addColumn<double>("cardWidth");
        QTest::newRow("900 by 380 is compact") << 900.0 << 380.0 << true << 24.0 << 868.0;
        QTest::newRow("599 wide is compact") << 599.0 << 1000.0 << true << 24.0 << 567.0;
        QTest::newRow("600 by 400 is large") << 600.0 << 400.0 << false << 40.0 << 504.0;
        QTest::newRow("full HD is large, card capped at 1050") << 1920.0 << 1080.0 << false << 40.0 << 1050.0;
        QTest::newRow("one column of a full HD split is still large")
            << 959.0 << 1080.0 << false << 40.0 << 863.0;
    }
    void sizeClass()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(double, titleSize);
        QFETCH(double, cardWidth);
        AnnouncementCardLayout layout;
        layout.setAvailableSize(QSizeF(width, height));
        QCOMPARE(layout.isCompact(), compact);
        QCOMPARE(layout.titleSize(), titleSize);
        QCOMPARE(layout.cardWidth(), cardWidth);
    }

    void measuresOfBothClasses()
    {
        const auto& compact = AnnouncementCardLayout::measuresFor(true);
        const auto& large = AnnouncementCardLayout::measuresFor(false);
        const QList<double> compactValues{
            compact.outerMarginX, compact.outerMarginY,    compact.innerMarginX,  compact.innerMarginY,
            compact.cornerRadius, compact.badgeIconSize,   compact.badgeTextSize, compact.spaceAfterBadge,
            compact.titleSize,    compact.spaceAfterTitle, compact.bodySize};
        const QList<double> largeValues{large.outerMarginX,    large.outerMarginY,    large.innerMarginX,
                                        large.innerMarginY,    large.cornerRadius,    large.badgeIconSize,
                                        large.badgeTextSize,   large.spaceAfterBadge, large.titleSize,
                                        large.spaceAfterTitle, large.bodySize};
        QCOMPARE(compactValues, (QList<double>{16, 16, 24, 24, 24, 16, 12, 16, 24, 14, 14}));
        QCOMPARE(largeValues, (QList<double>{48, 36, 56, 44, 36, 20, 14, 26, 40, 22, 22}));
    }

    // --- The animation and the end

    void frameValues_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("fadeIn");
        QTest::addColumn<double>("scale");
        QTest::newRow("start") << 0.0 << 0.0 << 0.94;
        QTest::newRow("half of the fade, ease-out") << 0.075 << 0.6846 << 0.9862;
        QTest::newRow("fade done at 15 percent") << 0.15 << 1.0 << 0.9986;
        QTest::newRow("half of the growth, ease-out cubic") << 0.10 << 0.8438 << 0.9925;
        QTest::newRow("growth done at 20 percent") << 0.20 << 1.0 << 1.0;
        QTest::newRow("then both stay") << 0.8 << 1.0 << 1.0;
    }
    void frameValues()
    {
        QFETCH(double, progress);
        QFETCH(double, fadeIn);
        QFETCH(double, scale);
        const AnnouncementCard::Frame frame = AnnouncementCard::frameAt(progress);
        QVERIFY2(qAbs(frame.fadeIn - fadeIn) < 0.002, qPrintable(QString::number(frame.fadeIn)));
        QVERIFY2(qAbs(frame.scale - scale) < 0.0005, qPrintable(QString::number(frame.scale)));
        QCOMPARE(frame.progress, progress);
    }

    void clockRunsOverTheDurationAndEndsOnce()
    {
        ManualClock clock;
        int ended = 0;
        AnnouncementCard card(QStringLiteral("text_1"),
                              AnnouncementContent::fromMap(jsonOf(R"({"duration":8})")), clock,
                              [&ended] { ++ended; });
        QCOMPARE(card.fadeIn(), 0.0);
        clock.advanceBy(4000);
        QVERIFY(qAbs(card.progress() - 0.5) < 0.01);
        QCOMPARE(card.fadeIn(), 1.0);
        QCOMPARE(card.scale(), 1.0);
        clock.advanceBy(3999);
        QCOMPARE(ended, 0);
        clock.advanceBy(1);
        QCOMPARE(ended, 1);
        QVERIFY(card.isFinished());
        QCOMPARE(card.progress(), 1.0);
        // Nothing runs after the end: no frames, no second end.
        QCOMPARE(clock.activeTimerCount(), 0);
        clock.advanceBy(60'000);
        QCOMPARE(ended, 1);
    }

    void cardWithoutEndActionStaysFull()
    {
        ManualClock clock;
        AnnouncementCard card(QStringLiteral("zone_text_3"),
                              AnnouncementContent::fromMap(jsonOf(R"({"custom_content":{"duration":2}})")),
                              clock, {});
        clock.advanceBy(5000);
        QVERIFY(card.isFinished());
        QCOMPARE(card.progress(), 1.0);
        QCOMPARE(card.fadeIn(), 1.0);
    }

    void longerDurationKeepsTheClockStart()
    {
        ManualClock clock;
        int ended = 0;
        AnnouncementCard card(QStringLiteral("text_1"),
                              AnnouncementContent::fromMap(jsonOf(R"({"duration":10})")), clock,
                              [&ended] { ++ended; });
        clock.advanceBy(5000);
        card.setContent(AnnouncementContent::fromMap(jsonOf(R"({"duration":20})")));
        QVERIFY(qAbs(card.progress() - 0.25) < 0.01);
        clock.advanceBy(14'999);
        QCOMPARE(ended, 0);
        clock.advanceBy(1);
        QCOMPARE(ended, 1);
    }

    void gradientColours()
    {
        ManualClock clock;
        AnnouncementCard card(
            QStringLiteral("text_1"),
            AnnouncementContent::fromMap(jsonOf("{\"custom_content\":{\"bgColor\":\"#646464\"}}")), clock,
            {});
        QCOMPARE(card.gradientMiddleColor(), QColor(100, 100, 100));
        // 8 % towards white and 45 % towards black.
        QCOMPARE(card.gradientCenterColor().red(), 112);
        QCOMPARE(card.gradientEdgeColor().red(), 55);
        QCOMPARE(card.iconKey(), QStringLiteral("megaphone"));
    }
};

QTEST_GUILESS_MAIN(TestAnnouncementCard)
#include "tst_announcement_card.moc"
