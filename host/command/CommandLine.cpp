#include "command/CommandLine.h"

#include "BuildInfo.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

const QString kProgram = QStringLiteral("velquor");
const QString kWebEngineArgs = QStringLiteral("--webEngineArgs");

CommandLine::Request refuse(const QString& message)
{
    CommandLine::Request request;
    request.action = CommandLine::Request::Action::Exit;
    request.exitStatus = ExitStatus::Usage;
    request.toStandardError = true;
    request.text = kProgram + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + kProgram +
                   QStringLiteral(" --help' for more information.\n");
    return request;
}

CommandLine::Request print(const QString& text)
{
    CommandLine::Request request;
    request.action = CommandLine::Request::Action::Exit;
    request.exitStatus = ExitStatus::Stopped;
    request.text = text;
    return request;
}

// QCommandLineParser says "Unknown option 'x'." and "Missing value after '--x'."; the conventional
// message starts small and has no full stop.
QString lowerFirst(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// The unknown option as it was typed ("--foo", "-x"), for the message.
QString spelling(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(u'-'))
            continue;
        QString bare = argument.section(u'=', 0, 0);
        while (bare.startsWith(u'-'))
            bare.remove(0, 1);
        if (bare == name)
            return argument.section(u'=', 0, 0);
    }
    return name;
}

} // namespace

CommandLine::Request CommandLine::parse(const QStringList& arguments)
{
    // Everything from --webEngineArgs on belongs to the web engine.
    const qsizetype engineArgs = arguments.indexOf(kWebEngineArgs);
    const QStringList ours = engineArgs < 0 ? arguments : arguments.mid(0, engineArgs);

    QCommandLineParser parser;
    // "-platform xcb" as Qt spells it; then no single-letter options may be bundled, which we have none of.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("url"));
    const QCommandLineOption code(QStringLiteral("pairing-code"), QString(), QStringLiteral("code"));
    const QCommandLineOption pin(QStringLiteral("settings-pin"), QString(), QStringLiteral("pin"));
    const QCommandLineOption file(QStringLiteral("provisioning"), QString(), QStringLiteral("file"));
    const QCommandLineOption platform(QStringLiteral("platform"), QString(), QStringLiteral("name"));
    parser.addOptions({help, version, server, code, pin, file, platform});

    if (!parser.parse(ours.isEmpty() ? QStringList{kProgram} : ours)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refuse(QStringLiteral("unknown option '%1'").arg(spelling(ours, unknown.constFirst())));
        return refuse(lowerFirst(parser.errorText()));
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(help))
        return print(helpText());
    if (parser.isSet(version))
        return print(versionText() + u'\n');

    Request request;
    QString problem;
    request.provisioning.serverBaseUrl = Provisioning::checkedServerBaseUrl(parser.value(server), problem);
    if (!problem.isEmpty())
        return refuse(QStringLiteral("--server: ") + problem);
    request.provisioning.pairingCode = Provisioning::checkedPairingCode(parser.value(code), problem);
    if (!problem.isEmpty())
        return refuse(QStringLiteral("--pairing-code: ") + problem);
    request.provisioning.settingsPin = Provisioning::checkedSettingsPin(parser.value(pin), problem);
    if (!problem.isEmpty())
        return refuse(QStringLiteral("--settings-pin: ") + problem);
    for (const QCommandLineOption& option : {server, code, pin}) {
        if (parser.isSet(option) && parser.value(option).trimmed().isEmpty())
            return refuse(QStringLiteral("--%1: an empty value").arg(option.names().constFirst()));
    }
    if (parser.isSet(file)) {
        request.provisioningFile = parser.value(file);
        if (request.provisioningFile.isEmpty())
            return refuse(QStringLiteral("--provisioning: an empty file name"));
    }

    request.toolkitArguments << (arguments.isEmpty() ? kProgram : arguments.constFirst());
    if (parser.isSet(platform)) {
        request.platform = parser.value(platform);
        request.toolkitArguments << QStringLiteral("-platform") << request.platform;
    }
    if (engineArgs >= 0)
        request.toolkitArguments << arguments.mid(engineArgs);
    return request;
}

QString CommandLine::versionText()
{
    return kProgram + u' ' + QString::fromLatin1(VELQUOR_VERSION_NAME) + QStringLiteral(" (build ") +
           QString::fromLatin1(VELQUOR_BUILD_NUMBER) + QStringLiteral(", Qt ") +
           QString::fromLatin1(qVersion()) + u')';
}

QString CommandLine::helpText()
{
    QString text = QStringLiteral(
        "Usage: velquor [OPTION]...\n"
        "Digital signage player: shows full screen what its management server schedules.\n"
        "\n"
        "Provisioning, for a display that is not paired yet (options win over the files below):\n"
        "      --server URL          management server address (http:// or https://)\n"
        "      --pairing-code CODE   pair at start with this code from the server's control panel\n"
        "      --settings-pin PIN    the 4-digit PIN that will guard the settings panel\n"
        "                            (needed with a code; anyone on this machine can read a\n"
        "                            command line, a file can be kept private)\n"
        "      --provisioning FILE   read FILE instead of the provisioning files below\n"
        "\n"
        "  -h, --help                show this help and exit\n"
        "      --version             show the version and build and exit\n"
        "\n"
        "Passed on to Qt: -platform NAME, and --webEngineArgs ARG... (the rest of the line).\n"
        "\n"
        "Files:\n"
        "  /etc/velquor/provisioning.json\n"
        "  ~/.config/Velquor/velquor/provisioning.json   replaces the system's file when present\n"
        "      {\"server_base_url\": \"https://...\", \"pairing_code\": \"SC-BDXV\", \"settings_pin\": "
        "\"1234\"}\n"
        "\n"
        "Log lines go to standard error, to the journal with their priorities under systemd.\n"
        "Debug lines of a component: QT_LOGGING_RULES=\"velquor.<Tag>.debug=true\" (e.g. velquor.Pairing).\n"
        "\n"
        "Exit status:\n");
    for (const ExitStatusRow& row : kExitStatuses)
        text += QStringLiteral("  %1  %2\n").arg(code(row.status)).arg(QString::fromLatin1(row.meaning));
    return text;
}
