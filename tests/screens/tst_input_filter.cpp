/*
 * Checks how the filters for the pairing code and the pin turn an edit into allowed text and a
 * cursor position. Each row gives the text before the edit, the text after it and the cursor after
 * it; apply() returns what the field should hold and where the cursor belongs. The rows show that
 * pairing codes are upper-cased, keep letters, digits and hyphens and end at ten characters, while
 * a pin keeps the digits 0 to 9 and ends at four.
 */
#include "screens/InputFilter.h"

#include <QTest>

class TestInputFilter : public QObject {
    Q_OBJECT

private slots:
    void pairingCode_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expectedCursor");

        QTest::newRow("lower-case example becomes SC-BDXV") << ""
                                                            << "sc-bdxv" << 7 << "SC-BDXV" << 7;
        // Changing the case replaces one character by one, so the cursor stays at 5.
        QTest::newRow("small letter typed mid-code keeps the cursor") << "SC-BXV"
                                                                      << "SC-BdXV" << 5 << "SC-BDXV" << 5;
        QTest::newRow("space refused") << "SC"
                                       << "SC " << 3 << "SC" << 2;
        QTest::newRow("underscore refused") << "SC"
                                            << "SC_" << 3 << "SC" << 2;
        QTest::newRow("arabic letter refused") << "SC" << QString::fromUtf8("SCب") << 3 << "SC" << 2;
        // The cursor counts only kept characters before it: of "A_" just the A remains, so 2
        // becomes 1.
        QTest::newRow("refused character before the cursor moves it back") << "AB"
                                                                           << "A_B" << 2 << "AB" << 1;
        // Ten characters come in and three of them are spaces, which leaves seven, with the cursor
        // at the end.
        QTest::newRow("pasted code with spaces keeps the allowed characters")
            << ""
            << "sc - bd xv" << 10 << "SC-BDXV" << 7;
        QTest::newRow("digits and hyphen kept") << ""
                                                << "sc-1234" << 7 << "SC-1234" << 7;
        // The German sharp s upper-cases to SS, and one typed character must not become two.
        QTest::newRow("letter upper-casing to two letters is dropped")
            << "A" << QString::fromUtf8("Aß") << 2 << "A" << 1;
        QTest::newRow("tenth character accepted") << "ABCDEFGHI"
                                                  << "ABCDEFGHIJ" << 10 << "ABCDEFGHIJ" << 10;
        QTest::newRow("eleventh character refused") << "ABCDEFGHIJ"
                                                    << "ABCDEFGHIJK" << 11 << "ABCDEFGHIJ" << 10;
        // A field that is already full keeps its previous text. Cutting the edit at ten would give
        // ABCDEXFGHI instead and lose the J. The cursor steps back from 6 to 5, to where it was
        // before the typing.
        QTest::newRow("eleventh character typed mid-code refused, cursor stays")
            << "ABCDEFGHIJ"
            << "ABCDExFGHIJ" << 6 << "ABCDEFGHIJ" << 5;
        QTest::newRow("eleventh character that is filtered out anyway leaves ten")
            << "ABCDEFGHIJ"
            << "ABCDEFGHIJ " << 11 << "ABCDEFGHIJ" << 10;
        // The field held only two characters, so the thirteen are cut to the first ten instead of
        // being refused, and the cursor moves from 13 to the new end.
        QTest::newRow("long paste into a short field cut at ten")
            << "AB"
            << "ABcdefghijklm" << 13 << "ABCDEFGHIJ" << 10;
        QTest::newRow("deleting keeps what is left") << "SC-BDXV"
                                                     << "SC-BXV" << 4 << "SC-BXV" << 4;
        QTest::newRow("clearing the field") << "SC-BDXV"
                                            << "" << 0 << "" << 0;
    }
    void pairingCode()
    {
        QFETCH(QString, previous);
        QFETCH(QString, edited);
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, expectedCursor);

        // The filter works on plain values, so no text field is needed to test it.
        const FilteredEdit edit = InputFilter::pairingCode().apply(previous, edited, cursor);
        QCOMPARE(edit.text, text);
        QCOMPARE(edit.cursor, expectedCursor);
    }

    void pin_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expectedCursor");

        QTest::newRow("digits accepted") << "1"
                                         << "12" << 2 << "12" << 2;
        QTest::newRow("letters refused in the pin") << "12"
                                                    << "12a" << 3 << "12" << 2;
        // The refused letter lies before the cursor, so the cursor moves from 2 back to 1.
        QTest::newRow("capital letters refused in the pin") << "12"
                                                            << "1Z2" << 2 << "12" << 1;
        // Unicode counts this character as a digit too, so a general digit test would let it
        // through.
        QTest::newRow("arabic-indic digit refused") << "12" << QString::fromUtf8("12٣") << 3 << "12" << 2;
        QTest::newRow("space refused") << "12"
                                       << "12 " << 3 << "12" << 2;
        QTest::newRow("fifth digit refused") << "1234"
                                             << "12345" << 5 << "1234" << 4;
        // Letters between the digits are dropped and the digits close up, so the cursor goes from
        // 5 to 3.
        QTest::newRow("pasted mix keeps its digits") << ""
                                                     << "1a2b3" << 5 << "123" << 3;
        // As with the codes, a paste into a field that was not full is cut at the limit and not
        // refused.
        QTest::newRow("pasting six digits keeps the first four") << ""
                                                                 << "123456" << 6 << "1234" << 4;
    }
    void pin()
    {
        QFETCH(QString, previous);
        QFETCH(QString, edited);
        QFETCH(int, cursor);
        QFETCH(QString, text);
        QFETCH(int, expectedCursor);

        const FilteredEdit edit = InputFilter::pin().apply(previous, edited, cursor);
        QCOMPARE(edit.text, text);
        QCOMPARE(edit.cursor, expectedCursor);
    }
};

// Runs without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(TestInputFilter)
#include "tst_input_filter.moc"
