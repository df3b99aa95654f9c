// systemctl stop and Ctrl-C as the real player sees them: the executable, paired to the simulator, is
// sent SIGTERM or SIGINT in the middle of a media download and must stop in order.
#include "ManagementSimulator.h"
#include "NotifySocket.h"
#include "adapters/CredentialFileStore.h"
#include "adapters/JsonFilePreferenceStore.h"
#include "cache/CacheIndex.h"
#include "cache/StoredConfiguration.h"
#include "state/PreferenceKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const QString kVideo = u"/media/long.mp4"_s;

QByteArray videoBytes()
{
    QByteArray bytes(4 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 19);
    return bytes;
}

bool isJsonObjectFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

} // namespace

class TestOrderlyStop : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    [[nodiscard]] QString config() const { return m_root.path() + u"/config/Velquor/velquor"_s; }
    [[nodiscard]] QString cacheFolder() const
    {
        return m_root.path() + u"/data/Velquor/velquor/signage_media_cache"_s;
    }
    [[nodiscard]] QStringList partialFiles() const
    {
        return QDir(cacheFolder()).entryList({u"*.tmp"_s}, QDir::Files | QDir::Hidden);
    }

private slots:
    void stopsInOrderInTheMiddleOfADownload_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM, as systemctl stop") << int(SIGTERM) << u"SIGTERM"_s;
        QTest::newRow("SIGINT, as Ctrl-C") << int(SIGINT) << u"SIGINT"_s;
    }

    void stopsInOrderInTheMiddleOfADownload()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, name);
        QVERIFY(m_root.isValid());
        QDir(m_root.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_root.path()));

        ManagementSimulator server;
        QVERIFY(server.start());
        // The video comes a piece at a time on the test's word: the download is surely running.
        SimulatedResponse held = SimulatedResponse::raw(200, "video/mp4", videoBytes());
        held.held = true;
        held.trickleChunkBytes = 256 * 1024;
        server.setRoute("GET", kVideo, held);
        server.setConfiguration(
            {{"screen", {{"id", 1}, {"revision", 1}}},
             {"playlist",
              {{"id", 1},
               {"items",
                {{{"id", 1}, {"type", "text"}, {"duration", 30}, {"title", "مرحباً"}},
                 {{"id", 2}, {"type", "video"}, {"duration", 30}, {"url", kVideo.toStdString()}}}}}}},
            1);

        // A paired display, written by the player's own stores.
        {
            JsonFilePreferenceStore preferences(config() + u"/preferences.json"_s);
            preferences.setValue(PreferenceKeys::serverBaseUrl, server.baseUrlText());
            QVERIFY(preferences.flush());
            CredentialFileStore credentials(config() + u"/credentials"_s);
            std::optional<bool> written;
            QObject context;
            credentials.write(PreferenceKeys::deviceToken, server.issuedToken(), &context,
                              [&written](bool ok) { written = ok; });
            QTRY_VERIFY(written.has_value());
            QVERIFY(*written);
        }

        NotifySocket manager((m_root.path() + u"/notify"_s).toLocal8Bit());
        QVERIFY(manager.isOpen());
        QProcess player;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, m_root.path());
        env.insert(u"XDG_CONFIG_HOME"_s, m_root.path() + u"/config"_s);
        env.insert(u"XDG_DATA_HOME"_s, m_root.path() + u"/data"_s);
        env.insert(u"XDG_CACHE_HOME"_s, m_root.path() + u"/cache"_s);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_root.path() + u"/no-bus"_s);
        env.insert(u"NOTIFY_SOCKET"_s, QString::fromLocal8Bit(manager.address()));
        env.remove(u"WATCHDOG_USEC"_s);
        player.setProcessEnvironment(env);
        player.start(QStringLiteral(VELQUOR_EXECUTABLE), QStringList());
        QVERIFY(player.waitForStarted());
        QByteArrayList heard;

        // Wait for the download to be under way: its partial file is on disk.
        QElapsedTimer waited;
        waited.start();
        while (partialFiles().isEmpty() && waited.elapsed() < 60000 && player.state() == QProcess::Running) {
            server.releasePiece();
            QTest::qWait(100);
            heard += manager.take();
        }
        QVERIFY2(!partialFiles().isEmpty(), player.readAllStandardError().constData());

        ::kill(pid_t(player.processId()), signalNumber);
        QVERIFY(player.waitForFinished(30000));
        heard += manager.take();
        const QString err = QString::fromUtf8(player.readAllStandardError());
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        // What the next start finds: no partial download, every stored file whole.
        QCOMPARE(partialFiles(), QStringList());
        QVERIFY2(err.contains(u"[Main] Stopping on "_s + name), qPrintable(err));
        QVERIFY2(err.contains(u"[MediaCache V2] Download cancelled, the player is stopping: "_s +
                              server.url(kVideo).toString()),
                 qPrintable(err));
        QVERIFY2(err.trimmed().endsWith(u"[Main] Player stopped"_s), qPrintable(err));
        QVERIFY2(heard.contains("READY=1"), heard.join(' ').constData());
        QVERIFY2(heard.contains("STOPPING=1"), heard.join(' ').constData());

        CacheIndex index;
        QCOMPARE(index.load(cacheFolder() + u"/cache_index.json"_s), QString());
        QVERIFY(isJsonObjectFile(config() + u"/preferences.json"_s));
        const QString folder = cacheFolder();
        const StoredConfiguration::Owner owner{server.baseUrlText(), server.issuedToken()};
        QVERIFY(
            StoredConfiguration([folder] { return folder; }, [owner] { return owner; }).load().has_value());
    }
};

QTEST_GUILESS_MAIN(TestOrderlyStop)
#include "tst_orderly_stop.moc"
