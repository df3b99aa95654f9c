// sameJsonText against what it stands for: the two values written out by dump().
#include "model/JsonTextComparison.h"

#include <QTest>
#include <cmath>
#include <cstdint>
#include <limits>

using Json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(Json)

class TestJsonTextComparison : public QObject {
    Q_OBJECT

private slots:
    void sameJsonText_data()
    {
        QTest::addColumn<Json>("a");
        QTest::addColumn<Json>("b");
        QTest::addColumn<bool>("same");

        const Json item =
            Json::parse("{\"id\":3,\"custom_content\":{\"zones\":[{\"t\":\"\xd8\xa5\"},1.5]},\"on\":true}");
        QTest::newRow("parsed twice") << item << Json::parse(item.dump()) << true;
        QTest::newRow("members reordered")
            << Json::parse("{\"a\":1,\"b\":2}") << Json::parse("{\"b\":2,\"a\":1}") << false;
        QTest::newRow("a member more")
            << Json::parse("{\"a\":1}") << Json::parse("{\"a\":1,\"b\":2}") << false;
        QTest::newRow("a key renamed") << Json::parse("{\"a\":1}") << Json::parse("{\"c\":1}") << false;
        QTest::newRow("deep change")
            << item
            << Json::parse(QByteArray::fromStdString(item.dump()).replace("1.5", "1.25").toStdString())
            << false;
        QTest::newRow("integer became a real") << Json(1) << Json(1.0) << false;
        QTest::newRow("unsigned and signed of one value")
            << Json(std::uint64_t(5)) << Json(std::int64_t(5)) << true;
        QTest::newRow("minus one and the largest unsigned")
            << Json(std::int64_t(-1)) << Json(std::numeric_limits<std::uint64_t>::max()) << false;
        QTest::newRow("the lowest signed and its unsigned pattern")
            << Json(std::numeric_limits<std::int64_t>::min())
            << Json(std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) << false;
        QTest::newRow("minus zero") << Json(-0.0) << Json(0.0) << false;
        QTest::newRow("one real") << Json(0.1) << Json::parse("0.1") << true;
        QTest::newRow("neighbouring reals") << Json(0.1) << Json(std::nextafter(0.1, 1.0)) << false;
        QTest::newRow("not a number is written null")
            << Json(std::numeric_limits<double>::quiet_NaN()) << Json() << true;
        QTest::newRow("infinity and not a number") << Json(std::numeric_limits<double>::infinity())
                                                   << Json(std::numeric_limits<double>::quiet_NaN()) << true;
        QTest::newRow("null and false") << Json() << Json(false) << false;
        QTest::newRow("true and false") << Json(true) << Json(false) << false;
        QTest::newRow("empty object and empty array") << Json::object() << Json::array() << false;
        QTest::newRow("arrays of other lengths") << Json::parse("[1,2]") << Json::parse("[1,2,3]") << false;
        QTest::newRow("string and its text") << Json("1") << Json(1) << false;
        QTest::newRow("strings differ in a byte") << Json("abc") << Json("abd") << false;
    }

    void sameJsonText()
    {
        QFETCH(Json, a);
        QFETCH(Json, b);
        QFETCH(bool, same);

        QCOMPARE(::sameJsonText(a, b), same);
        QCOMPARE(::sameJsonText(b, a), same);
        QCOMPARE(a.dump() == b.dump(), same); // the row itself states what dump() does
    }
};

QTEST_GUILESS_MAIN(TestJsonTextComparison)
#include "tst_json_text_comparison.moc"
