#pragma once

#include "command/ExitStatus.h"
#include "state/Provisioning.h"

#include <QString>
#include <QStringList>

// The player's command line, read before anything else starts (no window, no application object), so
// --help and --version work without a display and a mistake is refused at once with status 2.
//
// Qt's own "-platform NAME" and "--webEngineArgs ..." (everything after it goes to the web engine) are
// passed on to the toolkit; anything else unknown is an error.
class CommandLine {
public:
    struct Request {
        enum class Action { Run, Exit };
        Action action = Action::Run;
        // Exit: what to print, and where (help and version to standard output, errors to standard error).
        QString text;
        bool toStandardError = false;
        ExitStatus exitStatus = ExitStatus::Stopped;

        // Run: the provisioning options, and the file to read instead of the usual ones.
        Provisioning provisioning;
        QString provisioningFile;
        // What the toolkit is given: the program name and its own options.
        QStringList toolkitArguments;
        // "-platform NAME" when given.
        QString platform;
    };

    // `arguments` as main() got them, the program name first.
    [[nodiscard]] static Request parse(const QStringList& arguments);

    [[nodiscard]] static QString helpText();
    // "velquor 1.0.0 (build 1, Qt 6.4.2)".
    [[nodiscard]] static QString versionText();
};
