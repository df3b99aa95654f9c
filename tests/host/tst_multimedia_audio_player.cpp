// The sound player on QtMultimedia: it loops a file at a volume, stops and lets go, and survives a
// file that is not there. Runs with a private PulseAudio null sink (tests/support/with-audio.sh).
#include "LogCapture.h"
#include "adapters/MultimediaAudioPlayer.h"
#include "adapters/MultimediaAudioPlayerFactory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

namespace {

// A mono 16-bit WAV of a tone.
QByteArray toneWav(int milliseconds)
{
    constexpr int rate = 22050;
    const int samples = rate * milliseconds / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 880 * i / rate)), pcm.data() + 2 * i);
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    return wav + pcm;
}

} // namespace

class TestMultimediaAudioPlayer : public QObject {
    Q_OBJECT

private slots:
    void loopsUntilStoppedThenLetsGo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("siren.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toneWav(300));
        file.close();

        MultimediaAudioPlayerFactory factory;
        std::unique_ptr<AudioPlayer> made = factory.createPlayer();
        auto* player = dynamic_cast<MultimediaAudioPlayer*>(made.get());
        QVERIFY(player);
        player->playLooping(QUrl::fromLocalFile(path), 1.7);
        QCOMPARE(player->volume(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);
        // Several times the sound's length: a sound that played once would have ended by now.
        QTest::qWait(1200);
        QVERIFY(player->isPlaying());
        player->setVolume(0.25);
        QCOMPARE(player->volume(), 0.25);

        player->stop();
        QVERIFY(!player->isPlaying());
        QVERIFY(!player->holdsPlayer());
        player->stop(); // twice is harmless

        // Played again after a stop, it starts anew.
        player->playLooping(QUrl::fromLocalFile(path), 0.5);
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);
        made.reset(); // destroying it stops it
    }

    void missingFileStaysSilentAndSaysSo()
    {
        LogCapture log;
        MultimediaAudioPlayer player;
        player.playLooping(QUrl::fromLocalFile(QStringLiteral("/nonexistent/sounds/siren.mp3")), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(log.anyContains(QStringLiteral("[Audio] cannot play ")), 10000);
        QCOMPARE(log.linesContaining(QStringLiteral("[Audio]")).size(), 1);
        QVERIFY(!player.isPlaying());
        player.stop();
    }
};

QTEST_GUILESS_MAIN(TestMultimediaAudioPlayer)
#include "tst_multimedia_audio_player.moc"
