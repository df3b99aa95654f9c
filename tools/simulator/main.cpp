// velquor-simulator: the management server on loopback, for demos and manual testing.
#include "ManagementSimulator.h"
#include "ReleaseOffer.h"
#include "SampleContent.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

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
    const QCommandLineOption rejectionOption(
        QStringLiteral("rejection-message"),
        QStringLiteral("The \"message\" of its answer to a pairing code it does not accept."),
        QStringLiteral("text"));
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
    const QCommandLineOption releaseOption(
        QStringLiteral("release"),
        QStringLiteral("Offer this Debian package of the player as a newer release (check-update, and the "
                       "silent \"ota_update\" command in every heartbeat answer until it is reported)."),
        QStringLiteral("deb"));
    const QCommandLineOption dialogOnlyOption(
        QStringLiteral("release-dialog-only"),
        QStringLiteral("Offer the release through the update check only, with no silent command."));
    const QCommandLineOption forceOption(QStringLiteral("release-forced"),
                                         QStringLiteral("Mark the release as a forced update."));
    const QCommandLineOption rateOption(QStringLiteral("release-rate"),
                                        QStringLiteral("Serve the package at this many bytes a second."),
                                        QStringLiteral("bytes"), QStringLiteral("0"));
    const QCommandLineOption operationOption(QStringLiteral("release-operation"),
                                             QStringLiteral("The silent command's operation id."),
                                             QStringLiteral("id"));
    const QCommandLineOption syncGroupOption(
        QStringLiteral("sync-group"),
        QStringLiteral(
            "Serves the screen as one of a synchronised group whose timeline starts at this moment "
            "(milliseconds since the epoch; 0: when the simulator starts, to the second), and tells "
            "the server's time in its answers."),
        QStringLiteral("reference-ms"));
    parser.addOptions({portOption, mediaOption, codeOption, rejectionOption, quietOption, configurationOption,
                       answerLogOption, noRangesOption, releaseOption, dialogOnlyOption, forceOption, rateOption,
                       operationOption, syncGroupOption});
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
    if (parser.isSet(rejectionOption))
        simulator.setPairingRejectionMessage(parser.value(rejectionOption));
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
    std::unique_ptr<ReleaseOffer> release;
    if (parser.isSet(releaseOption)) {
        QString error;
        std::optional<ReleaseOffer::Release> offered =
            ReleaseOffer::fromPackage(parser.value(releaseOption), error);
        if (!offered) {
            say(error);
            return 2;
        }
        offered->silent = !parser.isSet(dialogOnlyOption);
        offered->force = parser.isSet(forceOption);
        offered->bytesPerSecond = parser.value(rateOption).toInt();
        if (parser.isSet(operationOption))
            offered->operationId = parser.value(operationOption).toLongLong();
        release = std::make_unique<ReleaseOffer>(simulator, std::move(*offered));
        QObject::connect(release.get(), &ReleaseOffer::reportReceived, &app,
                         [](const nlohmann::ordered_json& body) {
                             say(QStringLiteral("OTA report: ") + QString::fromStdString(body.dump()));
                         });
        const nlohmann::ordered_json command = release->command();
        say(QStringLiteral("Offering release v%1+%2 (%3, %4 bytes, sha256 %5)%6")
                .arg(QString::fromStdString(command.value("version_name", std::string())))
                .arg(command.value("version_code", qint64(0)))
                .arg(release->downloadPath())
                .arg(command.value("file_size_bytes", qint64(0)))
                .arg(QString::fromStdString(command.value("sha256", std::string())))
                .arg(parser.isSet(dialogOnlyOption) ? QString()
                                                    : QStringLiteral(", silent operation %1")
                                                          .arg(command.value("operation_id", qint64(0)))));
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
