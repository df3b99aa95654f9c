/*
 * Turns the body of an update check into an `UpdateInfo`, giving fallbacks to required fields and
 * leaving optional ones empty. Values are read through `UpdateValues`, and the download address is
 * made absolute on the way. Only a "latest_release" of the wrong type rejects the whole answer.
 */
#include "server/UpdateInfo.h"

#include "model/ValueCoercion.h"
#include "server/UpdateValues.h"

using Json = nlohmann::ordered_json;

std::optional<UpdateInfo> UpdateInfo::fromCheckAnswer(const Json& body, const QString& serverBaseUrl,
                                                      const QString& currentVersionName,
                                                      qint64 currentVersionCode)
{
    const Json* latest = memberOf(body, "latest_release");
    if (latest && latest->is_null())
        latest = nullptr;
    if (latest && !latest->is_object())
        return std::nullopt;

    UpdateInfo info;
    // Only JSON true counts for these two; a text "true" or the number 1 reads as false.
    info.hasUpdate = UpdateValues::isTrue(memberOf(body, "has_update"));
    info.force = UpdateValues::isTrue(memberOf(body, "should_force_update"));
    info.currentVersionName = currentVersionName;
    info.currentVersionCode = currentVersionCode;

    const Json* releaseId = memberOf(latest, "release_id");
    // "id" is consulted only when "release_id" is absent or null; a "release_id" that is present
    // but unreadable ends as 0.
    if (!releaseId || releaseId->is_null())
        releaseId = memberOf(latest, "id");
    info.releaseId = UpdateValues::integer(releaseId).value_or(0);
    info.versionName = UpdateValues::text(memberOf(latest, "version_name")).value_or(kPlaceholderVersionName);
    // Without a code the offer counts as the next build, so "has_update" alone is enough to offer it.
    info.versionCode =
        UpdateValues::integer(memberOf(latest, "version_code")).value_or(currentVersionCode + 1);
    info.downloadUrl = resolveAgainstServer(
        UpdateValues::text(memberOf(latest, "download_url")).value_or(QString()), serverBaseUrl);
    info.releaseNotes = UpdateValues::text(memberOf(latest, "release_notes"));
    info.sha256 = UpdateValues::text(memberOf(latest, "sha256"));
    info.fileSizeBytes = UpdateValues::integer(memberOf(latest, "file_size_bytes"));
    info.supportsRangeResume = UpdateValues::flag(memberOf(latest, "supports_range_resume"), true);
    return info;
}

QString UpdateInfo::resolveAgainstServer(const QString& url, const QString& serverBaseUrl)
{
    if (url.isEmpty())
        return url;
    // The prefix test is case-sensitive, so any other spelling of the scheme is treated as a path.
    if (url.startsWith(u"http://") || url.startsWith(u"https://"))
        return url;
    QString base = serverBaseUrl;
    // Just one trailing slash is removed, so that the join has a single one: a base ending in
    // "/api/" with "files/a" or "/files/a" ends in "/api/files/a".
    if (base.endsWith(u'/'))
        base.chop(1);
    return url.startsWith(u'/') ? base + url : base + u'/' + url;
}
