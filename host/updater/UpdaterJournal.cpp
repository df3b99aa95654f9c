/*
 * Keeps the state of an update in a JSON file that is replaced as a whole. Saving writes a synced
 * copy beside the file and renames it over the old one, so an interrupted save leaves the previous
 * state readable. Loading is lenient: a missing file or text that is not a JSON object gives a
 * default journal, and a text or number that is absent or of the wrong type becomes empty or 0.
 * Both directions share the keys and phase names, so a renamed one no longer matches files already
 * on disk.
 */
#include "UpdaterJournal.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using Json = nlohmann::json;

namespace {

// Only a JSON integer counts: 57 is read as such, while 57.0 or a quoted "57" gives 0.
qint64 integerOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool writeSynced(const QByteArray& path, const QByteArray& bytes)
{
    // O_TRUNC clears what an interrupted save may have left, and O_NOFOLLOW makes the open fail on
    // a symbolic link.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    // close is called first, so the descriptor is released even when the sync failed; either
    // failure makes the result false.
    return ::close(fd) == 0 && synced;
}

} // namespace

QString UpdaterJournal::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Idle:
        return QStringLiteral("idle");
    case Phase::Installing:
        return QStringLiteral("installing");
    case Phase::Probation:
        return QStringLiteral("probation");
    case Phase::RollingBack:
        return QStringLiteral("rolling_back");
    }
    return QStringLiteral("idle");
}

UpdaterJournal UpdaterJournal::load(const QString& path)
{
    UpdaterJournal journal;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return journal;
    // With exceptions switched off, broken text gives a discarded value, which is not an object
    // and ends at the next test.
    const Json root = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!root.is_object())
        return journal;
    const QString phase = textOf(root, "phase");
    // Searching through phaseName keeps one table for both directions; an unknown name leaves the
    // default phase.
    for (Phase candidate : {Phase::Idle, Phase::Installing, Phase::Probation, Phase::RollingBack}) {
        if (phaseName(candidate) == phase)
            journal.phase = candidate;
    }
    journal.operationId = integerOf(root, "operation_id");
    journal.releaseId = integerOf(root, "release_id");
    journal.targetBuild = integerOf(root, "target_build");
    journal.candidateVersion = textOf(root, "candidate_version");
    journal.keptVersion = textOf(root, "kept_version");
    journal.keptPath = textOf(root, "kept_path");
    journal.reason = textOf(root, "reason");
    if (const auto it = root.find("outcome"); it != root.end() && it->is_object()) {
        journal.outcome.operationId = integerOf(*it, "operation_id");
        journal.outcome.releaseId = integerOf(*it, "release_id");
        journal.outcome.targetBuild = integerOf(*it, "target_build");
        journal.outcome.result = textOf(*it, "result");
        journal.outcome.code = textOf(*it, "code");
        journal.outcome.message = textOf(*it, "message");
    }
    return journal;
}

bool UpdaterJournal::save(const QString& path) const
{
    const Json root = {{"phase", phaseName(phase).toStdString()},
                       {"operation_id", operationId},
                       {"release_id", releaseId},
                       {"target_build", targetBuild},
                       {"candidate_version", candidateVersion.toStdString()},
                       {"kept_version", keptVersion.toStdString()},
                       {"kept_path", keptPath.toStdString()},
                       {"reason", reason.toStdString()},
                       {"outcome",
                        {{"operation_id", outcome.operationId},
                         {"release_id", outcome.releaseId},
                         {"target_build", outcome.targetBuild},
                         {"result", outcome.result.toStdString()},
                         {"code", outcome.code.toStdString()},
                         {"message", outcome.message.toStdString()}}}};
    const QByteArray target = QFile::encodeName(path);
    // The copy lies in the same folder because a rename replaces its target in one step only
    // within one file system.
    const QByteArray aside = target + ".new";
    if (!writeSynced(aside, QByteArray::fromStdString(root.dump(2))) ||
        ::rename(aside.constData(), target.constData()) != 0)
        return false;
    // The rename itself is on disk only once the folder is.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new state is already in place here, so a folder that cannot be opened or synced does not
    // make the save fail.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
