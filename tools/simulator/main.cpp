// velquor-simulator: the management server on loopback, for demos and manual testing.
#include "ManagementSimulator.h"
#include "SampleContent.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("[Simulator] ") + line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    // Pictures are drawn with fonts, which need a GUI application, but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velquor-simulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velquor management-server simulator (listens on 127.0.0.1 only)"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption mediaOption(
        QStringLiteral("media-dir"),
        QStringLiteral("Directory served below /media/ (holds sample-video.mp4)."), QStringLiteral("dir"));
    const QCommandLineOption codeOption(QStringLiteral("pairing-code"),
                                        QStringLiteral("The pairing code it accepts."),
                                        QStringLiteral("code"), QStringLiteral("SC-DEMO"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"),
                                         QStringLiteral("Do not print every request."));
    const QCommandLineOption configurationOption(
        QStringLiteral("configuration"),
        QStringLiteral("A screen configuration (JSON file) served instead of the demo screen."),
        QStringLiteral("file"));
    const QCommandLineOption answerLogOption(
        QStringLiteral("answer-log"),
        QStringLiteral("Appends a line per answer: received and answered (ns of the monotonic clock), "
                       "method, path, status, X-Device-UUID; tab-separated."),
        QStringLiteral("file"));
    const QCommandLineOption noRangesOption(
        QStringLiteral("no-ranges"),
        QStringLiteral("Send media files whole, ignoring byte ranges (a server that cannot seek)."));
    const QCommandLineOption syncGroupOption(
        QStringLiteral("sync-group"),
        QStringLiteral(
            "Serves the screen as one of a synchronised group whose timeline starts at this moment "
            "(milliseconds since the epoch; 0: when the simulator starts, to the second), and tells "
            "the server's time in its answers."),
        QStringLiteral("reference-ms"));
    parser.addOptions({portOption, mediaOption, codeOption, quietOption, configurationOption, answerLogOption,
                       noRangesOption, syncGroupOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        say(QStringLiteral("Invalid port: ") + parser.value(portOption));
        return 2;
    }

    ManagementSimulator simulator;
    simulator.setRangeRequests(!parser.isSet(noRangesOption));
    const QString code = parser.value(codeOption).trimmed().toUpper();
    simulator.setAcceptedPairingCodes({code});
    const QStringList media = SampleContent::install(simulator, parser.value(mediaOption));
    if (parser.isSet(configurationOption)) {
        QFile file(parser.value(configurationOption));
        if (!file.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("Cannot read ") + file.fileName());
            return 2;
        }
        const auto configuration =
            nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
        if (!configuration.is_object()) {
            say(QStringLiteral("Not a JSON object: ") + file.fileName());
            return 2;
        }
        simulator.setConfiguration(configuration, simulator.revision());
    }
    if (parser.isSet(syncGroupOption)) {
        bool referenceOk = false;
        qint64 reference = parser.value(syncGroupOption).toLongLong(&referenceOk);
        if (!referenceOk || reference < 0) {
            say(QStringLiteral("Invalid reference moment: ") + parser.value(syncGroupOption));
            return 2;
        }
        if (reference == 0)
            reference = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
        simulator.joinSyncGroup(reference);
        say(QStringLiteral("Synchronised group, timeline from %1").arg(reference));
    }
    if (!simulator.start(static_cast<quint16>(port))) {
        say(QStringLiteral("Could not listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    QFile answerLog(parser.value(answerLogOption));
    if (parser.isSet(answerLogOption)) {
        // Unbuffered: a simulator that is killed (a server restart) loses no line.
        if (!answerLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            say(QStringLiteral("Cannot write ") + answerLog.fileName());
            return 2;
        }
        QObject::connect(
            &simulator, &ManagementSimulator::requestAnswered, &app,
            [&answerLog](const RecordedRequest& request, int status, qint64 receivedNs, qint64 answeredNs) {
                answerLog.write(QByteArray::number(receivedNs) + '\t' + QByteArray::number(answeredNs) +
                                '\t' + request.method + '\t' + request.path.toUtf8() + '\t' +
                                QByteArray::number(status) + '\t' + request.header("x-device-uuid") + '\n');
            });
    }
    if (!parser.isSet(quietOption)) {
        QObject::connect(
            &simulator, &ManagementSimulator::requestReceived, &app, [](const RecordedRequest& request) {
                say(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.target));
            });
    }

    say(QStringLiteral("Listening on ") + simulator.baseUrlText());
    say(QStringLiteral("Pairing code: ") + code);
    say(QStringLiteral("Serving configuration revision %1 with %2 media files:")
            .arg(simulator.revision())
            .arg(media.size()));
    for (const QString& path : media)
        say(QStringLiteral("  ") + simulator.baseUrlText() + path);
    if (!media.contains(QStringLiteral("/media/") + SampleContent::kVideoFileName))
        say(QStringLiteral(
            "No sample video (run scripts/make-sample-media.sh DIR and pass --media-dir DIR)"));
    return app.exec();
}
