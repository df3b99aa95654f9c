#include "adapters/SoundOutputCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Whether the machine can play sound, from what ALSA and the sound servers leave in the file system.
class TestSoundOutputCheck : public QObject {
    Q_OBJECT

private slots:
    void looksAtCardsAndServers_data()
    {
        QTest::addColumn<QByteArray>("cards");
        QTest::addColumn<QString>("socket"); // below the runtime folder, "" for none
        QTest::addColumn<QString>("pulseServer");
        QTest::addColumn<bool>("output");
        QTest::newRow("no card, no server")
            << QByteArray("--- no soundcards ---\n") << QString() << QString() << false;
        QTest::newRow("an ALSA card")
            << QByteArray(
                   " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at "
                   "0xf7f10000 irq 32\n")
            << QString() << QString() << true;
        QTest::newRow("a PulseAudio socket")
            << QByteArray("--- no soundcards ---\n") << u"pulse/native"_s << QString() << true;
        QTest::newRow("a PipeWire socket")
            << QByteArray("--- no soundcards ---\n") << u"pipewire-0"_s << QString() << true;
        QTest::newRow("a named server") << QByteArray() << QString() << u"unix:/tmp/pulse.sock"_s << true;
        QTest::newRow("no ALSA at all") << QByteArray() << QString() << QString() << false;
    }

    void looksAtCardsAndServers()
    {
        QFETCH(QByteArray, cards);
        QFETCH(QString, socket);
        QFETCH(QString, pulseServer);
        QFETCH(bool, output);
        QTemporaryDir root;
        const QString cardsFile = root.filePath(u"cards"_s);
        if (!cards.isEmpty()) {
            QFile file(cardsFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(cards);
        }
        const QString runtime = root.filePath(u"run"_s);
        QVERIFY(QDir().mkpath(runtime));
        if (!socket.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(runtime + u'/' + socket).absolutePath()));
            QFile marker(runtime + u'/' + socket);
            QVERIFY(marker.open(QIODevice::WriteOnly));
        }
        const SoundOutputCheck::Facts facts = SoundOutputCheck::look(cardsFile, runtime, pulseServer);
        QCOMPARE(SoundOutputCheck::hasOutput(facts), output);
    }

    void theSilentSinkWinsTheAutomaticChoice()
    {
        const QByteArray ranks = SoundOutputCheck::silentSinkRanks();
        QVERIFY(ranks.startsWith("fakeaudiosink:MAX,"));
        for (const char* sink : {"pulsesink:NONE", "alsasink:NONE", "openalsink:NONE", "pipewiresink:NONE"})
            QVERIFY(ranks.contains(sink));
    }
};

QTEST_GUILESS_MAIN(TestSoundOutputCheck)
#include "tst_sound_output_check.moc"
