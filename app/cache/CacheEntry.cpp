/*
 * Turns one record of the media index into JSON and back. Writing puts out all fields in a fixed
 * order. Reading fetches each member through one helper that tells two cases apart: an absent
 * member leaves the struct's default in place, while one of the wrong type fills a shared error
 * text, and that text decides at the end whether the caller gets an entry at all.
 */
#include "cache/CacheEntry.h"

namespace {

using nlohmann::ordered_json;

// Looks a member up and checks its JSON type; nullptr when it is absent.
const ordered_json* member(const ordered_json& object, const char* name, bool (ordered_json::*isType)() const,
                           const char* typeName, QString& error)
{
    const auto it = object.find(name);
    if (it == object.end())
        return nullptr;
    if (!((*it).*isType)()) {
        error = QStringLiteral("\"%1\" is not a %2").arg(QLatin1String(name), QLatin1String(typeName));
        return nullptr;
    }
    return &*it;
}

} // namespace

ordered_json CacheEntry::toJson() const
{
    ordered_json json = ordered_json::object();
    json["url"] = url.toStdString();
    json["filePath"] = filePath.toStdString();
    json["fileSize"] = fileSize;
    json["isCompleted"] = isCompleted;
    json["timestamp"] = timestamp;
    json["mediaType"] = mediaType.toStdString();
    return json;
}

std::optional<CacheEntry> CacheEntry::fromJson(const ordered_json& value, QString& error)
{
    // The check at the end takes a non-empty text as failure, so a message left over from an
    // earlier call would reject a good entry.
    error.clear();
    CacheEntry entry;
    if (const auto* v = member(value, "url", &ordered_json::is_string, "string", error))
        entry.url = QString::fromStdString(v->get<std::string>());
    if (const auto* v = member(value, "filePath", &ordered_json::is_string, "string", error))
        entry.filePath = QString::fromStdString(v->get<std::string>());
    if (const auto* v = member(value, "fileSize", &ordered_json::is_number_integer, "integer", error))
        entry.fileSize = v->get<qint64>();
    if (const auto* v = member(value, "isCompleted", &ordered_json::is_boolean, "boolean", error))
        entry.isCompleted = v->get<bool>();
    if (const auto* v = member(value, "timestamp", &ordered_json::is_number_integer, "integer", error))
        entry.timestamp = v->get<qint64>();
    if (const auto* v = member(value, "mediaType", &ordered_json::is_string, "string", error))
        entry.mediaType = QString::fromStdString(v->get<std::string>());
    // Reading goes on after a mismatch, and a later one overwrites the text: with a numeric "url"
    // and a string "timestamp" the message names "timestamp".
    if (!error.isEmpty())
        return std::nullopt;
    return entry;
}
