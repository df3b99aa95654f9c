#include "foundation/JournalStream.h"

#include <QTemporaryFile>
#include <QTest>
#include <sys/stat.h>

// The priority prefixes go only to the stream systemd named; a redirected stream reads them as text.
class TestJournalStream : public QObject {
    Q_OBJECT

private slots:
    void onlyTheNamedStreamIsTheJournal()
    {
        QTemporaryFile named;
        QTemporaryFile other;
        QVERIFY(named.open());
        QVERIFY(other.open());
        struct stat info {};
        QCOMPARE(::fstat(named.handle(), &info), 0);
        const QByteArray value =
            QByteArray::number(qulonglong(info.st_dev)) + ':' + QByteArray::number(qulonglong(info.st_ino));

        QVERIFY(JournalStream::matches(value, named.handle()));
        QVERIFY(!JournalStream::matches(value, other.handle()));
        QVERIFY(!JournalStream::matches(QByteArray(), named.handle()));
        QVERIFY(!JournalStream::matches("garbage", named.handle()));
        QVERIFY(!JournalStream::matches(value + ":1", named.handle()));
        QVERIFY(!JournalStream::matches(value, -1));
    }
};

QTEST_GUILESS_MAIN(TestJournalStream)
#include "tst_journal_stream.moc"
