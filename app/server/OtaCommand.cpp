/*
 * Builds an OtaCommand from loosely typed JSON, replacing values that cannot be read with defaults
 * instead of failing. Whether the result can be used is left to isActionable().
 */
#include "server/OtaCommand.h"

#include "model/ValueCoercion.h"
#include "server/UpdateValues.h"

OtaCommand OtaCommand::fromJson(const nlohmann::ordered_json& object)
{
    OtaCommand command;
    command.operationId = UpdateValues::integer(memberOf(object, "operation_id")).value_or(0);
    command.releaseId = UpdateValues::integer(memberOf(object, "release_id")).value_or(0);
    command.silentInstall = UpdateValues::flag(memberOf(object, "silent_install"), true);
    command.packageName = UpdateValues::text(memberOf(object, "package_name")).value_or(QString());
    command.versionName = UpdateValues::text(memberOf(object, "version_name")).value_or(QString());
    // Falling back to 0 makes a command without a readable version code fail isActionable(), which
    // needs at least 1.
    command.versionCode = UpdateValues::integer(memberOf(object, "version_code")).value_or(0);
    command.downloadUrl = UpdateValues::text(memberOf(object, "download_url")).value_or(QString());
    // The hash and the file size stay optional, so a reader can tell "not given" from an actual
    // value.
    command.sha256 = UpdateValues::text(memberOf(object, "sha256"));
    command.fileSizeBytes = UpdateValues::integer(memberOf(object, "file_size_bytes"));
    command.force = UpdateValues::isTrue(memberOf(object, "is_force"));
    command.supportsRangeResume = UpdateValues::flag(memberOf(object, "supports_range_resume"), true);
    command.maxRetries = UpdateValues::integer(memberOf(object, "max_retries")).value_or(3);
    return command;
}
