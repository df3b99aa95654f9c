#include "model/ColorText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestColorText : public QObject {
    Q_OBJECT

private slots:
    void parseColorText_data();
    void parseColorText();
};

void TestColorText::parseColorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");

    const QColor fallback(1, 2, 3);
    QTest::newRow("six digits with hash are opaque") << u"#0f172a"_s << QColor(15, 23, 42, 255);
    QTest::newRow("six digits without hash") << u"b91c1c"_s << QColor(185, 28, 28, 255);
    QTest::newRow("upper-case digits") << u"#B91C1C"_s << QColor(185, 28, 28, 255);
    QTest::newRow("blanks around the digits") << u"  #ffffff "_s << QColor(255, 255, 255, 255);
    QTest::newRow("every hash is removed") << u"##ff0000"_s << QColor(255, 0, 0, 255);
    QTest::newRow("eight digits carry alpha 80 as about half") << u"#800000ff"_s << QColor(0, 0, 255, 128);
    QTest::newRow("eight digits fully transparent") << u"00ffffff"_s << QColor(255, 255, 255, 0);
    QTest::newRow("three digits are a transparent number") << u"#fff"_s << QColor(0, 0x0f, 0xff, 0);
    QTest::newRow("five digits are the number they spell") << u"12345"_s << QColor(0x01, 0x23, 0x45, 0);
    QTest::newRow("empty text") << QString() << fallback;
    QTest::newRow("hash alone") << u"#"_s << fallback;
    QTest::newRow("blanks alone") << u"   "_s << fallback;
    QTest::newRow("not hexadecimal") << u"#zzzzzz"_s << fallback;
    QTest::newRow("colour name") << u"red"_s << fallback;
    QTest::newRow("0x prefix is not colour text") << u"0x123456"_s << fallback;
    QTest::newRow("signed number") << u"-ff"_s << fallback;
    QTest::newRow("blank inside the digits") << u"#ff 000"_s << fallback;
    QTest::newRow("more than eight digits") << u"ff00ff00ff"_s << fallback;
}

void TestColorText::parseColorText()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);

    const QColor color = ::parseColorText(text, QColor(1, 2, 3));
    QCOMPARE(color.rgba(), expected.rgba());
}

QTEST_GUILESS_MAIN(TestColorText)
#include "tst_color_text.moc"
