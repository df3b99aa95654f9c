/*
 * Chooses one provisioning file, reads it and lays the command-line options over what it gave. The
 * files are not merged with one another: load() settles on one path before it reads, and only the
 * options can replace single settings. The code and the PIN are registered as secrets before the
 * line with the summary is written.
 */
#include "state/ProvisioningSources.h"

#include "foundation/Log.h"
#include "state/ProvisioningFile.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {
constexpr auto kTag = u"Provisioning";
}

ProvisioningSources::Paths ProvisioningSources::standardPaths()
{
    Paths paths;
    paths.system = kSystemPath;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Without a configuration folder `user` stays empty, and load() passes over it.
    if (!config.isEmpty())
        paths.user = config + u'/' + ProvisioningFile::kFileName;
    return paths;
}

Provisioning ProvisioningSources::load(const Paths& paths, const Provisioning& options)
{
    // Secrets are masked before anything could name them.
    Log::addSecret(options.pairingCode);
    Log::addSecret(options.settingsPin);

    QString path;
    if (!paths.explicitFile.isEmpty()) {
        path = paths.explicitFile;
        // The path is kept even when nothing is there: read() then answers Absent, and neither
        // standard file is tried.
        if (!QFileInfo::exists(path))
            Log::error(kTag, path + QStringLiteral(" not found; starting without a provisioning file"));
    } else if (!paths.user.isEmpty() && QFileInfo::exists(paths.user)) {
        path = paths.user;
    } else {
        path = paths.system;
    }

    Provisioning settings;
    QStringList sources;
    const ProvisioningFile::Result file = ProvisioningFile::read(path);
    switch (file.status) {
    case ProvisioningFile::Status::Absent:
        break;
    case ProvisioningFile::Status::Malformed:
        // `settings` is still empty here, so only the options count; a refused user file does not
        // bring the system one back.
        Log::error(kTag, path + QStringLiteral(" ignored, ") + file.problem +
                             QStringLiteral("; the display starts as without it"));
        break;
    case ProvisioningFile::Status::Read:
        Log::addSecret(file.settings.pairingCode);
        Log::addSecret(file.settings.settingsPin);
        settings = file.settings;
        sources << path;
        if (!file.unknownKeys.isEmpty())
            Log::warning(kTag, path + QStringLiteral(": unknown settings ignored: ") +
                                   file.unknownKeys.join(QStringLiteral(", ")));
        break;
    }
    if (!options.isEmpty())
        sources << QStringLiteral("the command line");
    settings = settings.overriddenBy(options);
    if (!settings.isEmpty())
        Log::write(
            kTag,
            QStringLiteral("From %1: %2").arg(sources.join(QStringLiteral(" and ")), settings.summary()));
    return settings;
}
