#pragma once

#include <QString>

// The install helper's record of where an update stands, in its state folder, replaced whole on every
// step (written aside, synced, renamed), so that a power cut at any moment leaves one complete record:
// the helper's next start finishes or undoes what it finds there.
struct UpdaterJournal {
    enum class Phase { Idle, Installing, Probation, RollingBack };

    Phase phase = Phase::Idle;
    qint64 operationId = 0;
    qint64 releaseId = 0;
    qint64 targetBuild = 0;
    QString candidateVersion;
    // The build that ran before, and its package, to go back to.
    QString keptVersion;
    QString keptPath;
    // Why a rollback runs ("ROLLBACK_NOT_READY", "ROLLBACK_CRASHING", "INSTALL_FAILED").
    QString reason;

    // What became of the last update: "installing", "probation", "confirmed", "rolling_back",
    // "rolled_back" or "failed", with an error code and message.
    struct Outcome {
        qint64 operationId = 0;
        qint64 releaseId = 0;
        qint64 targetBuild = 0;
        QString result;
        QString code;
        QString message;
    } outcome;

    [[nodiscard]] static UpdaterJournal load(const QString& path);
    [[nodiscard]] bool save(const QString& path) const;
    [[nodiscard]] static QString phaseName(Phase phase);
};
