/*
 * Hands open file descriptors of several kinds to SpoolIntake::take() and checks the answer
 * together with what is left at the target path. The table test sets regular files against an
 * announced size and a limit of 8000 bytes, and adds things that are not regular files. The second
 * test starts with a symbolic link already at the target. The test opens and closes the
 * descriptors itself, and each case has its own temporary folder.
 */
#include "SpoolIntake.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestSpoolIntake : public QObject {
    Q_OBJECT

private slots:
    // The helper copies only a regular file of the announced size, within the limit; the copy and its
    // digest are its own.
    void take_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QString>("code");
        // An empty code stands for success; 3000 is the size of the file the test writes.
        QTest::newRow("a regular file") << QByteArray("file") << qint64(3000) << QString();
        QTest::newRow("a file shorter than announced")
            << QByteArray("file") << qint64(3001) << QStringLiteral("SIZE_MISMATCH");
        QTest::newRow("a file longer than announced")
            << QByteArray("file") << qint64(2999) << QStringLiteral("SIZE_MISMATCH");
        // The file really has the 9000 bytes announced, so only the limit of 8000 can refuse it.
        QTest::newRow("larger than the limit")
            << QByteArray("big") << qint64(9000) << QStringLiteral("TOO_LARGE");
        QTest::newRow("a pipe") << QByteArray("pipe") << qint64(3000) << QStringLiteral("NOT_A_REGULAR_FILE");
        QTest::newRow("a device") << QByteArray("device") << qint64(3000)
                                  << QStringLiteral("NOT_A_REGULAR_FILE");
        QTest::newRow("a directory") << QByteArray("dir") << qint64(3000)
                                     << QStringLiteral("NOT_A_REGULAR_FILE");
    }
    void take()
    {
        QFETCH(QByteArray, kind);
        QFETCH(qint64, announced);
        QFETCH(QString, code);
        QTemporaryDir folder;
        const QByteArray bytes(kind == "big" ? 9000 : 3000, 'q');
        const QString source = folder.filePath(QStringLiteral("handed.deb"));
        int fd = -1;
        int pipeEnds[2] = {-1, -1};
        if (kind == "file" || kind == "big") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            fd = ::open(QFile::encodeName(source).constData(), O_RDONLY);
        } else if (kind == "pipe") {
            // Nothing is written and the write end stays open, so reading from this pipe would
            // block; take() has to refuse it by its type.
            QCOMPARE(::pipe(pipeEnds), 0);
            fd = pipeEnds[0];
        } else if (kind == "device") {
            // /dev/zero would deliver any number of bytes, so a copy by reading alone would get
            // its 3000 and look complete.
            fd = ::open("/dev/zero", O_RDONLY);
        } else {
            fd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY);
        }
        QVERIFY(fd >= 0);
        const QString target = folder.filePath(QStringLiteral("candidate.deb"));
        const SpoolIntake::Result result = SpoolIntake::take(fd, target, announced, 8000);
        ::close(fd);
        if (pipeEnds[1] >= 0)
            ::close(pipeEnds[1]);
        QCOMPARE(result.code, code);
        QCOMPARE(result.ok, code.isEmpty());
        if (!result.ok) {
            // A refusal leaves no file at the target, not even a partial copy.
            QVERIFY(!QFile::exists(target));
            return;
        }
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QCOMPARE(result.sha256,
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        // Nobody but the helper may touch its copy.
        QCOMPARE(
            int(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)),
            0);
    }

    // A link planted where the copy goes is not followed.
    void aPlantedLinkIsReplaced()
    {
        QTemporaryDir folder;
        const QString victim = folder.filePath(QStringLiteral("victim"));
        // Opening for writing creates the empty file; the temporary object closes it at once.
        QFile(victim).open(QIODevice::WriteOnly);
        const QString target = folder.filePath(QStringLiteral("candidate.deb"));
        QVERIFY(QFile::link(victim, target));
        const QString source = folder.filePath(QStringLiteral("handed.deb"));
        {
            // The inner block closes the file, so its ten bytes are written before it is opened
            // again for reading.
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("0123456789");
        }
        const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY);
        const SpoolIntake::Result result = SpoolIntake::take(fd, target, 10, 100);
        ::close(fd);
        QVERIFY(result.ok);
        QVERIFY(!QFileInfo(target).isSymLink());
        // Had the link been followed, the ten bytes would now be in the victim.
        QCOMPARE(QFileInfo(victim).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSpoolIntake)
#include "tst_spool_intake.moc"
