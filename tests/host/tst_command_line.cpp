// The player's command line: parsing, and the real executable's answers and exit statuses.
#include "command/CommandLine.h"
#include "command/ExitStatus.h"
#include "command/NoDisplayGuard.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A status of -1 means there is no exit code to compare: the process crashed, did not start or ran
// out of time.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs the built executable to its end and collects both streams. The default environment is the
// test's own; a caller that needs a fixed display or platform passes a changed copy.
Run runPlayer(const QStringList& arguments,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELQUOR_EXECUTABLE), arguments);
    Run run;
    // waitForFinished() also returns false when the program could not start. The second wait lets
    // the killed process end before the QProcess is destroyed, and the untouched Run, with status
    // -1 and empty texts, then fails the caller's comparison.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 and cannot
    // pass for a real status.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

// Lets the data table below carry these two types through QVariant, which addColumn() and QFETCH
// use. It has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(CommandLine::Request::Action)
Q_DECLARE_METATYPE(ExitStatus)

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Every row's list starts with the program name, as argv does. Rows that run the player expect
    // an empty first line; rows that exit name the first line of the text to print.
    void parsing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Request::Action>("action");
        QTest::addColumn<ExitStatus>("status");
        QTest::addColumn<QString>("firstLine");
        using A = CommandLine::Request::Action;

        QTest::newRow("nothing runs the player")
            << QStringList{u"velquor"_s} << A::Run << ExitStatus::Stopped << QString();
        QTest::newRow("--help") << QStringList{u"velquor"_s, u"--help"_s} << A::Exit << ExitStatus::Stopped
                                << u"Usage: velquor [OPTION]..."_s;
        QTest::newRow("-h") << QStringList{u"velquor"_s, u"-h"_s} << A::Exit << ExitStatus::Stopped
                            << u"Usage: velquor [OPTION]..."_s;
        QTest::newRow("--version") << QStringList{u"velquor"_s, u"--version"_s} << A::Exit
                                   << ExitStatus::Stopped << CommandLine::versionText();
        // The address before -h is a valid one, so this row shows that help is chosen even after
        // another option has been accepted.
        QTest::newRow("help wins over the rest")
            << QStringList{u"velquor"_s, u"--server=https://a.test"_s, u"-h"_s} << A::Exit
            << ExitStatus::Stopped << u"Usage: velquor [OPTION]..."_s;
        QTest::newRow("an unknown long option")
            << QStringList{u"velquor"_s, u"--fullscreen"_s} << A::Exit << ExitStatus::Usage
            << u"velquor: unknown option '--fullscreen'"_s;
        QTest::newRow("an unknown short option") << QStringList{u"velquor"_s, u"-x"_s} << A::Exit
                                                 << ExitStatus::Usage << u"velquor: unknown option '-x'"_s;
        // The message names the option only up to the "=": "--colour=red" is reported as
        // "--colour".
        QTest::newRow("an unknown option with a value")
            << QStringList{u"velquor"_s, u"--colour=red"_s} << A::Exit << ExitStatus::Usage
            << u"velquor: unknown option '--colour'"_s;
        QTest::newRow("a missing value") << QStringList{u"velquor"_s, u"--server"_s} << A::Exit
                                         << ExitStatus::Usage << u"velquor: missing value after '--server'"_s;
        QTest::newRow("an argument that is no option")
            << QStringList{u"velquor"_s, u"kiosk"_s} << A::Exit << ExitStatus::Usage
            << u"velquor: unexpected argument 'kiosk'"_s;
        // Here the value is a separate argument, and it is refused for having no scheme. The
        // refused PIN below uses the "=" form, so both spellings reach the value checks.
        QTest::newRow("a refused address")
            << QStringList{u"velquor"_s, u"--server"_s, u"signage.test"_s} << A::Exit << ExitStatus::Usage
            << u"velquor: --server: the server address is not an http:// or https:// address with a host"_s;
        QTest::newRow("a refused PIN")
            << QStringList{u"velquor"_s, u"--settings-pin=12345"_s} << A::Exit << ExitStatus::Usage
            << u"velquor: --settings-pin: the settings PIN must be exactly 4 digits"_s;
        // An "=" with nothing after it counts as a value that is empty, which gives another
        // message than "--server" at the end of the list, where no value follows at all.
        QTest::newRow("an empty code") << QStringList{u"velquor"_s, u"--pairing-code="_s} << A::Exit
                                       << ExitStatus::Usage << u"velquor: --pairing-code: an empty value"_s;
        QTest::newRow("provisioning options")
            << QStringList{u"velquor"_s, u"--server=https://a.test/"_s, u"--pairing-code"_s,
                           u"sc-bdxv"_s, u"--settings-pin"_s,           u"0042"_s}
            << A::Run << ExitStatus::Stopped << QString();
        QTest::newRow("Qt's platform option") << QStringList{u"velquor"_s, u"-platform"_s, u"offscreen"_s}
                                              << A::Run << ExitStatus::Stopped << QString();
        // Whatever follows --webEngineArgs belongs to the engine. Were it read as the player's
        // own, "--remote-debugging-port=9222" would end as an unknown option.
        QTest::newRow("the web engine's arguments")
            << QStringList{u"velquor"_s, u"--webEngineArgs"_s, u"--remote-debugging-port=9222"_s} << A::Run
            << ExitStatus::Stopped << QString();
    }

    void parsing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Request::Action, action);
        QFETCH(ExitStatus, status);
        QFETCH(QString, firstLine);
        const CommandLine::Request request = CommandLine::parse(arguments);
        QCOMPARE(request.action, action);
        QCOMPARE(request.exitStatus, status);
        // Only the first line is compared, so the rest of the help text can change without
        // touching the table. For an empty text the section is empty too, which matches the rows
        // that run the player.
        QCOMPARE(request.text.section(u'\n', 0, 0), firstLine);
        // A wrong command line has two more rules: its text goes to standard error, and its second
        // line points to --help.
        if (status == ExitStatus::Usage) {
            QVERIFY(request.toStandardError);
            QCOMPARE(request.text.section(u'\n', 1, 1), u"Try 'velquor --help' for more information."_s);
        }
    }

    void optionsGiveTheProvisioningAndTheToolkitItsOwn()
    {
        const CommandLine::Request request = CommandLine::parse(
            {u"/usr/bin/velquor"_s, u"--server=https://a.test/"_s, u"--pairing-code"_s, u" sc-bdxv"_s,
             u"--settings-pin=0042"_s, u"--provisioning"_s, u"/srv/p.json"_s, u"-platform"_s, u"xcb"_s,
             u"--webEngineArgs"_s, u"--foo"_s, u"bar"_s});
        QCOMPARE(request.action, CommandLine::Request::Action::Run);
        QCOMPARE(request.provisioning.serverBaseUrl, u"https://a.test"_s);
        QCOMPARE(request.provisioning.pairingCode, u"SC-BDXV"_s);
        QCOMPARE(request.provisioning.settingsPin, u"0042"_s);
        QCOMPARE(request.provisioningFile, u"/srv/p.json"_s);
        QCOMPARE(request.platform, u"xcb"_s);
        // The program name stays first and the player's own options are gone. "-platform xcb" is
        // both read into `platform` and passed on, and everything after --webEngineArgs is kept in
        // its order, even "bar", which would be an unexpected argument elsewhere.
        QCOMPARE(request.toolkitArguments, (QStringList{u"/usr/bin/velquor"_s, u"-platform"_s, u"xcb"_s,
                                                        u"--webEngineArgs"_s, u"--foo"_s, u"bar"_s}));
    }

    // Walks the shared table and looks for each row as the help prints it: two blanks, the number,
    // two blanks, the meaning and a line end. A status added to the table is thereby required in
    // the help.
    void helpListsEveryExitStatus()
    {
        const QString help = CommandLine::helpText();
        for (const ExitStatusRow& row : kExitStatuses)
            QVERIFY(help.contains(
                QStringLiteral("  %1  %2\n").arg(code(row.status)).arg(QString::fromLatin1(row.meaning))));
    }

    // The manual's table is the one the program uses.
    void theManualListsTheSameExitStatuses()
    {
        QFile manual(QStringLiteral(VELQUOR_MANUAL));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(manual.readAll());
        // The first cut keeps what follows the heading, the second stops at the next top-level
        // heading. A renamed heading leaves an empty text, which the check below reports before
        // any row is looked for.
        const QString section = text.section(u"# EXIT STATUS"_s, 1).section(u"\n# "_s, 0, 0);
        QVERIFY(!section.isEmpty());
        int rows = 0;
        for (const ExitStatusRow& row : kExitStatuses) {
            // An entry is a definition list item: the number alone on a line, then ":", three
            // blanks and the meaning. The line ends on both sides keep a 3 from matching the end
            // of 13, and a meaning from matching the start of a longer one.
            const QString entry =
                QStringLiteral("\n%1\n:   %2\n").arg(code(row.status)).arg(QString::fromLatin1(row.meaning));
            QVERIFY2(section.contains(entry), qPrintable(entry));
            ++rows;
        }
        // The loop proves that each status is in the manual; this count proves the reverse, since
        // a definition in the section that the program does not have makes it larger than the
        // number of rows.
        QCOMPARE(section.count(u"\n:   "_s), rows);
    }

    // The README writes a status as a table line, "| number | meaning |". The whole line must
    // match, blanks included, so realigning that table's columns breaks the test.
    void theReadmeListsTheSameExitStatuses()
    {
        QFile readme(QStringLiteral(VELQUOR_README));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        for (const ExitStatusRow& row : kExitStatuses) {
            const QString entry =
                QStringLiteral("\n| %1 | %2 |\n").arg(code(row.status)).arg(QString::fromLatin1(row.meaning));
            QVERIFY2(text.contains(entry), qPrintable(entry));
        }
    }

    // The README's tables of data locations and deployment settings are in the manual too: every name
    // in backticks in the column, in the manual's section, written as the manual writes it there.
    void theManualHoldsTheReadmesTables_data()
    {
        QTest::addColumn<QString>("readmeHeading");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("manualSection");
        QTest::addColumn<QString>("manualForm");
        // `column` counts the table's cells from 0. The form "*%1" has no closing star, so the
        // manual may continue a location after the name, while "**%1**" below wants the setting's
        // name alone in bold.
        QTest::newRow("every data location is in FILES")
            << u"## Where the player keeps its data"_s << 1 << u"FILES"_s << u"*%1"_s;
        QTest::newRow("every deployment setting is in DEPLOYMENT SETTINGS")
            << u"## Deployment settings"_s << 0 << u"DEPLOYMENT SETTINGS"_s << u"**%1**"_s;
    }

    void theManualHoldsTheReadmesTables()
    {
        QFETCH(QString, readmeHeading);
        QFETCH(int, column);
        QFETCH(QString, manualSection);
        QFETCH(QString, manualForm);
        QFile readmeFile(QStringLiteral(VELQUOR_README));
        QFile manualFile(QStringLiteral(VELQUOR_MANUAL));
        QVERIFY(readmeFile.open(QIODevice::ReadOnly) && manualFile.open(QIODevice::ReadOnly));
        const QString readme = QString::fromUtf8(readmeFile.readAll());
        const QString manual = QString::fromUtf8(manualFile.readAll());
        // The table text runs from the README heading to the next second-level heading; the
        // manual's section ends at the next top-level one. Both headings are matched with their
        // line end, so a longer heading with the same start is not taken.
        const QString table = readme.section(readmeHeading + u'\n', 1).section(u"\n## "_s, 0, 0);
        const QString section = manual.section(u"\n# "_s + manualSection + u'\n', 1).section(u"\n# "_s, 0, 0);
        QVERIFY2(!table.isEmpty(), qPrintable(readmeHeading));
        QVERIFY2(!section.isEmpty(), qPrintable(manualSection));

        static const QRegularExpression quoted(u"`([^`]+)`"_s);
        int names = 0;
        for (const QString& line : table.split(u'\n')) {
            // With column 1, "| a | b |" gives four pieces, just the 1 + 3 required, and "b" is
            // piece 2, hence the column + 1 below.
            const QStringList cells = line.split(u'|');
            // "| a | b |" splits into an empty text, the cells and another empty text.
            if (!line.startsWith(u"| "_s) || cells.size() < column + 3)
                continue;
            // One cell can hold several names in backticks, and each is looked up on its own.
            // Header and ruler lines hold none and add nothing to the count.
            for (const QRegularExpressionMatch& match : quoted.globalMatch(cells.at(column + 1))) {
                const QString name = match.captured(1);
                QVERIFY2(section.contains(manualForm.arg(name)), qPrintable(manualForm.arg(name)));
                ++names;
            }
        }
        // Without this the test would pass when the table's layout changed and no line was
        // recognised any more.
        QVERIFY(names > 2);
    }

    // The first case has every part but the Wayland display, the second has none. A missing
    // variable is written as "unset", a missing platform as "chosen by Qt", and without any
    // platform note a general reason takes its place.
    void noDisplayIsOneLine()
    {
        QCOMPARE(
            NoDisplayGuard::message(u"xcb"_s, {u"could not connect to display :5"_s}, u":5"_s, {}),
            u"No display to open (platform xcb, DISPLAY :5, WAYLAND_DISPLAY unset): could not connect to "
            u"display :5"_s);
        QCOMPARE(
            NoDisplayGuard::message({}, {}, {}, {}),
            u"No display to open (platform chosen by Qt, DISPLAY unset, WAYLAND_DISPLAY unset): no platform "
            u"plug-in could start"_s);
    }

    // What an operator sees from a shell.
    void theExecutableAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withDisplay");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help") << QStringList{u"--help"_s} << false << 0 << u"Usage: velquor [OPTION]..."_s
                                << QString();
        QTest::newRow("--version") << QStringList{u"--version"_s} << false << 0 << u"velquor "_s << QString();
        QTest::newRow("a bad option")
            << QStringList{u"--bogus"_s} << false << 2 << QString() << u"velquor: unknown option '--bogus'"_s;
        // With no arguments the player gets as far as opening its display and ends with status 3,
        // which sets it apart from the 2 of a wrong option.
        QTest::newRow("no display")
            << QStringList() << false << 3 << QString()
            << u"[Main] No display to open (platform xcb, DISPLAY unset, WAYLAND_DISPLAY "
               u"unset): could not connect to display"_s;
    }

    void theExecutableAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Taking both display variables away and forcing xcb makes the no-display row fail alike
        // on a desktop and on a build server. The other rows then also show that their answers
        // need no display.
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // The platform's own notes are what the line reports.
        env.remove(u"QT_LOGGING_RULES"_s);
        const Run run = runPlayer(arguments, env);
        QCOMPARE(run.status, status);
        // The expected text is only a beginning, so "velquor " matches whatever version follows.
        // An empty expectation is strict instead: nothing at all may be printed there.
        if (!out.isEmpty())
            QVERIFY2(run.out.startsWith(out), qPrintable(run.out));
        else
            QCOMPARE(run.out, QString());
        if (!err.isEmpty()) {
            // One line (Qt's own "QStandardPaths" notes aside), no advice to reinstall.
            const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts).filter(u"velquor: "_s) +
                                      run.err.split(u'\n', Qt::SkipEmptyParts).filter(u"[Main]"_s);
            // In the joined list the "velquor: " lines come before the "[Main]" ones, so
            // constFirst() is the first usage message if there is one, otherwise the first [Main]
            // line.
            QVERIFY2(!lines.isEmpty() && lines.constFirst().startsWith(err), qPrintable(run.err));
            // The word comes from Qt's own message about a platform plug-in that fails to start,
            // which the player's single line has to replace.
            QVERIFY2(!run.err.contains(u"Reinstalling"_s), qPrintable(run.err));
        }
    }
};

// Creates a QCoreApplication only, so the test itself runs without a display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
