#pragma once

#include "state/Provisioning.h"

#include <QString>

// Where a display's provisioning comes from. The user's file (beside the preferences) replaces the
// system's (/etc/velquor) as a whole when both exist; a file named on the command line replaces both;
// settings given as command-line options win over any file, one by one.
class ProvisioningSources {
public:
    static inline const QString kSystemPath = QStringLiteral("/etc/velquor/provisioning.json");

    struct Paths {
        QString system;
        QString user;
        // Read instead of the other two when set.
        QString explicitFile;
    };
    // The system path and the user's configuration folder of this application.
    [[nodiscard]] static Paths standardPaths();

    // Logs what it used ("[Provisioning]"), and why a file was refused; registers the code and the PIN
    // as secrets, so no line ever shows them.
    [[nodiscard]] static Provisioning load(const Paths& paths, const Provisioning& options);
};
