/*
 * Checks how one JSON member is read as text, integer, truth value, boolean, number or object. A
 * _data slot fills a table with raw JSON literals and their expected outcomes. The slot of the
 * same name then takes one row at a time, wraps the literal through holder and calls the
 * conversion under test. The lenient readers answer an unsuitable value with absence, a default or
 * false, while the strict ones throw ModelTypeError carrying the member path they were given.
 */
#include "ModelTestHelpers.h"
#include "model/ModelTypeError.h"
#include "model/ValueCoercion.h"

#include <QTest>
#include <limits>

using namespace Qt::StringLiterals;

// Each row reads the member "v" of a one-member object, or of {} when the document is empty.
class TestValueCoercion : public QObject {
    Q_OBJECT

private:
    // The value is spliced in as raw JSON, so a row must bring its own quotes: 5 builds {"v":5},
    // while "5" with its quotes builds {"v":"5"}.
    static Json holder(const QByteArray& value)
    {
        // Empty text in a row is two quote characters, so it is not empty here and builds {"v":""}
        // rather than {}.
        return value.isEmpty() ? Json::object() : jsonFrom("{\"v\":" + value + '}');
    }

private slots:
    // Qt Test pairs slots by name: textForm_data runs first, then textForm once per row. Renaming
    // one without the other leaves QFETCH without its columns.
    void textForm_data();
    void textForm();
    void integerCoercion_data();
    void integerCoercion();
    void truthy_data();
    void truthy();
    void strictBoolean_data();
    void strictBoolean();
    void strictNumber_data();
    void strictNumber();
    void objectCoercion();
};

void TestValueCoercion::textForm_data()
{
    QTest::addColumn<QByteArray>("value");
    // Needed beside expected, because a null QString compares equal to an empty one and could not
    // tell an absent member from empty text.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing member is absent") << QByteArray() << false << QString();
    QTest::newRow("null is absent") << "null"_ba << false << QString();
    QTest::newRow("text as it is, blanks kept") << "\"  Hello \""_ba << true << u"  Hello "_s;
    QTest::newRow("empty text is present") << "\"\""_ba << true << QString();
    QTest::newRow("integer has no decimal point") << "5"_ba << true << u"5"_s;
    QTest::newRow("negative integer") << "-42"_ba << true << u"-42"_s;
    // 5 and 5.0 are equal as numbers, so the text has to follow whether the JSON value is held as
    // an integer or a real.
    QTest::newRow("integral real keeps its point") << "5.0"_ba << true << u"5.0"_s;
    QTest::newRow("real") << "12.9"_ba << true << u"12.9"_s;
    QTest::newRow("true") << "true"_ba << true << u"true"_s;
    QTest::newRow("false") << "false"_ba << true << u"false"_s;
    // Here b stands before a on purpose: a conversion that sorted members would give
    // {"a":[true],"b":1} and fail.
    QTest::newRow("object in member order")
        << "{\"b\":1,\"a\":[true]}"_ba << true << u"{\"b\":1,\"a\":[true]}"_s;
    QTest::newRow("arabic text") << "\"مرحبا\""_ba << true << u"مرحبا"_s;
}

void TestValueCoercion::textForm()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, present);
    QFETCH(QString, expected);

    const Json object = holder(value);
    // The leading :: is required, as the test slot of the same name hides the free function inside
    // this class.
    const std::optional<QString> text = ::textForm(memberOf(object, "v"));
    // A mismatch returns from the slot, so past this line present also means that text holds a
    // value and may be dereferenced.
    QCOMPARE(text.has_value(), present);
    if (present) {
        QCOMPARE(*text, expected);
    }
    // The fallback replaces absence, not emptiness: the row with empty text still expects empty
    // text here.
    QCOMPARE(textMember(&object, "v", u"fallback"_s), present ? expected : u"fallback"_s);
}

void TestValueCoercion::integerCoercion_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");

    // Has to equal the default passed in integerCoercion. No row expects 77 as a converted value,
    // so a default cannot pass for a successful conversion.
    constexpr qint64 fallback = 77;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("missing gives default") << QByteArray() << fallback;
    QTest::newRow("null gives default") << "null"_ba << fallback;
    QTest::newRow("integer as is") << "12"_ba << qint64(12);
    QTest::newRow("negative integer") << "-3"_ba << qint64(-3);
    QTest::newRow("real truncates down") << "12.9"_ba << qint64(12);
    // Rounding down would give -13; dropping the fraction gives -12.
    QTest::newRow("negative real truncates towards zero") << "-12.9"_ba << qint64(-12);
    QTest::newRow("text integer") << "\"15\""_ba << qint64(15);
    QTest::newRow("text with blanks and sign") << "\"  -15 \""_ba << qint64(-15);
    QTest::newRow("text with plus sign") << "\"+7\""_ba << qint64(7);
    // The number 12.9 becomes 12, but the same digits as text give the default: text must be a
    // whole integer from end to end, apart from outer blanks.
    QTest::newRow("text real is not an integer") << "\"12.9\""_ba << fallback;
    QTest::newRow("text with unit") << "\"15s\""_ba << fallback;
    QTest::newRow("sign alone") << "\"-\""_ba << fallback;
    QTest::newRow("empty text") << "\"\""_ba << fallback;
    QTest::newRow("hexadecimal text") << "\"0x10\""_ba << fallback;
    QTest::newRow("boolean") << "true"_ba << fallback;
    QTest::newRow("object") << "{}"_ba << fallback;
    QTest::newRow("largest integer") << "9223372036854775807"_ba << max;
    // Its digits without the sign are one more than the largest qint64, so reading them as
    // positive and negating afterwards would overflow.
    QTest::newRow("smallest integer as text") << "\"-9223372036854775808\""_ba << min;
    // One above the largest qint64. Text out of range gives the default, unlike the numbers in the
    // next rows, which are clamped to the nearest limit.
    QTest::newRow("text beyond range") << "\"9223372036854775808\""_ba << fallback;
    // This is the largest unsigned 64-bit value; a plain cast to qint64 would turn it into -1.
    QTest::newRow("unsigned beyond range saturates") << "18446744073709551615"_ba << max;
    // C++ leaves the conversion of a real outside the integer's range undefined, so the limit has
    // to be applied before converting.
    QTest::newRow("huge real saturates") << "1e300"_ba << max;
    QTest::newRow("huge negative real saturates") << "-1e300"_ba << min;
}

void TestValueCoercion::integerCoercion()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);

    const Json object = holder(value);
    QCOMPARE(integerMember(&object, "v", 77), expected);
}

void TestValueCoercion::truthy_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("null") << "null"_ba << false;
    QTest::newRow("true") << "true"_ba << true;
    QTest::newRow("false") << "false"_ba << false;
    QTest::newRow("number one") << "1"_ba << true;
    QTest::newRow("real one") << "1.0"_ba << true;
    // Being nonzero is not enough: 1 and 1.0 count as true, 2 does not.
    QTest::newRow("number two") << "2"_ba << false;
    QTest::newRow("number zero") << "0"_ba << false;
    QTest::newRow("text yes") << "\"yes\""_ba << true;
    QTest::newRow("text YES padded") << "\"  YES \""_ba << true;
    QTest::newRow("text True") << "\"True\""_ba << true;
    QTest::newRow("text one") << "\"1\""_ba << true;
    QTest::newRow("text no") << "\"no\""_ba << false;
    QTest::newRow("text on") << "\"on\""_ba << false;
    // The number 1.0 is true but the text "1.0" is not, so text is not turned into a number first.
    QTest::newRow("text one point zero") << "\"1.0\""_ba << false;
    QTest::newRow("array") << "[1]"_ba << false;
}

void TestValueCoercion::truthy()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);

    const Json object = holder(value);
    QCOMPARE(isTruthy(memberOf(object, "v")), expected);
}

void TestValueCoercion::strictBoolean_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("rejected");
    // On rejected rows this value is a filler, since the call is expected to throw before there is
    // a result to compare.
    QTest::addColumn<bool>("expected");

    QTest::newRow("missing gives default") << QByteArray() << false << true;
    QTest::newRow("null gives default") << "null"_ba << false << true;
    // The test passes true as default, so this row shows that a stored false is kept and not
    // mistaken for a missing value.
    QTest::newRow("false is taken") << "false"_ba << false << false;
    QTest::newRow("true is taken") << "true"_ba << false << true;
    // The strict reader takes neither text nor numbers as booleans, although isTruthy accepts
    // "True" and 1.
    QTest::newRow("text true rejects") << "\"true\""_ba << true << false;
    QTest::newRow("number one rejects") << "1"_ba << true << false;
    QTest::newRow("object rejects") << "{}"_ba << true << false;
}

void TestValueCoercion::strictBoolean()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, rejected);
    QFETCH(bool, expected);

    const Json object = holder(value);
    try {
        // The path is handed in separately from the member name v, and the error must report this
        // path, not v.
        const bool result = strictBoolMember(&object, "v", true, u"clock.enabled"_s);
        // A row that should have thrown but returned a value stops here, before the filler in
        // expected is compared.
        QVERIFY(!rejected);
        QCOMPARE(result, expected);
    } catch (const ModelTypeError& error) {
        QVERIFY(rejected);
        QCOMPARE(error.memberPath(), u"clock.enabled"_s);
    }
}

void TestValueCoercion::strictNumber_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<double>("expected");

    QTest::newRow("missing gives default") << QByteArray() << false << 22.0;
    QTest::newRow("null gives default") << "null"_ba << false << 22.0;
    QTest::newRow("integer taken as real") << "30"_ba << false << 30.0;
    QTest::newRow("real") << "18.5"_ba << false << 18.5;
    // No parsing of text here, in contrast to integerMember, which reads "15" as 15.
    QTest::newRow("text number rejects") << "\"22\""_ba << true << 0.0;
    QTest::newRow("boolean rejects") << "true"_ba << true << 0.0;
}

void TestValueCoercion::strictNumber()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, rejected);
    QFETCH(double, expected);

    const Json object = holder(value);
    try {
        // 22.0 must match the expected value of the missing and null rows.
        const double result = strictNumberMember(&object, "v", 22.0, u"ticker.font_size"_s);
        QVERIFY(!rejected);
        QCOMPARE(result, expected);
    } catch (const ModelTypeError& error) {
        QVERIFY(rejected);
        QCOMPARE(error.memberPath(), u"ticker.font_size"_s);
    }
}

void TestValueCoercion::objectCoercion()
{
    const Json object = jsonFrom(R"({"media":{"url":"a"},"list":[1],"text":"x"})");
    QVERIFY(objectMember(&object, "media"));
    // A list is not taken for an object, even though both are containers; text and a missing
    // member give the same empty result.
    QVERIFY(!objectMember(&object, "list"));
    QVERIFY(!objectMember(&object, "text"));
    QVERIFY(!objectMember(&object, "missing"));
    // Reading through a missing object is safe and finds nothing.
    QVERIFY(!memberOf(objectMember(&object, "list"), "url"));
}

// Runs the slots under a QCoreApplication, without a display. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestValueCoercion)
#include "tst_value_coercion.moc"
