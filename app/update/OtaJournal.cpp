/*
 * Keeps the journal as one JSON file that is read afresh for every question and written whole for
 * every change. No state but the folder lives in the object, so several OtaJournal values over one
 * folder see the same journal. Each change is a load, an edit and a save, so changes must come one
 * after another.
 */
#include "update/OtaJournal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// A missing key or another JSON type gives 0, so the entry still loads: 7 stays 7, while "7" or
// 7.0 becomes 0.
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

} // namespace

OtaJournal::OtaJournal(QString folder)
    : m_folder(std::move(folder))
{
}

QString OtaJournal::packagePath() const
{
    return m_folder + QStringLiteral("/update.deb");
}

QString OtaJournal::filePath() const
{
    return m_folder + QStringLiteral("/operation.json");
}

OtaJournal::Contents OtaJournal::load() const
{
    Contents contents;
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return contents;
    // The last argument turns parse exceptions off: broken text yields a discarded value, which is
    // no object and so fails the test below.
    const Json root = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!root.is_object())
        return contents; // a damaged journal is forgotten, like an empty one
    if (const auto it = root.find("current"); it != root.end() && it->is_object()) {
        Operation operation;
        operation.operationId = integerOf(*it, "operation_id");
        operation.releaseId = integerOf(*it, "release_id");
        operation.targetCode = integerOf(*it, "target_code");
        operation.sha256 = textOf(*it, "sha256");
        operation.phase = textOf(*it, "phase");
        contents.current = operation;
    }
    if (const auto it = root.find("ended"); it != root.end() && it->is_array()) {
        for (const Json& entry : *it) {
            if (entry.is_object())
                contents.ended.append({integerOf(entry, "operation_id"), integerOf(entry, "target_code"),
                                       textOf(entry, "result")});
        }
    }
    return contents;
}

void OtaJournal::save(const Contents& contents) const
{
    // QSaveFile makes no folders, so the spool folder must exist before it opens.
    QDir().mkpath(m_folder);
    Json root = Json::object();
    if (contents.current) {
        const Operation& operation = *contents.current;
        root["current"] = {{"operation_id", operation.operationId},
                           {"release_id", operation.releaseId},
                           {"target_code", operation.targetCode},
                           {"sha256", operation.sha256.toStdString()},
                           {"phase", operation.phase.toStdString()}};
    }
    Json ended = Json::array();
    for (const Ended& entry : contents.ended)
        ended.push_back({{"operation_id", entry.operationId},
                         {"target_code", entry.targetCode},
                         {"result", entry.result.toStdString()}});
    root["ended"] = std::move(ended);
    // Whole or not at all: a power cut leaves the old journal or the new one.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::fromStdString(root.dump(2)));
    file.commit();
}

std::optional<OtaJournal::Operation> OtaJournal::current() const
{
    return load().current;
}

void OtaJournal::setCurrent(const Operation& operation) const
{
    Contents contents = load();
    contents.current = operation;
    save(contents);
}

void OtaJournal::clearCurrent() const
{
    Contents contents = load();
    contents.current.reset();
    save(contents);
}

void OtaJournal::markEnded(qint64 operationId, qint64 targetCode, const QString& result) const
{
    Contents contents = load();
    // The current entry goes only when both id and build match, so ending one operation leaves the
    // entry of another alone.
    if (contents.current && contents.current->operationId == operationId &&
        contents.current->targetCode == targetCode)
        contents.current.reset();
    contents.ended.append({operationId, targetCode, result});
    // The newest entry is at the end. With 32 kept, the 33rd pushes out the first, and that
    // operation no longer counts as ended.
    while (contents.ended.size() > kEndedKept)
        contents.ended.removeFirst();
    save(contents);
}

bool OtaJournal::hasEnded(qint64 operationId, qint64 targetCode) const
{
    const Contents contents = load();
    return std::any_of(contents.ended.begin(), contents.ended.end(), [&](const Ended& entry) {
        // Either match is enough, whatever the result was. With an entry for operation 12 and
        // build 7, a request for build 7 under operation 15 has ended, and so has one with
        // operation 0, whose id is left out of the comparison.
        return (operationId > 0 && entry.operationId == operationId) || entry.targetCode == targetCode;
    });
}
