/*
 * Decides whether an update may go on, in two rounds of ordered tests around the download. Both
 * checks return the first failure they meet, with a code, an English message and an Arabic text
 * for the operator, or nothing when the tests pass. The functions keep no state: the facts about
 * the file and the machine come in as arguments, and only the comparison of versions asks the
 * PackageTool.
 */
#include "update/PackageCheck.h"

#include "foundation/UrlOrigin.h"

#include <QUrl>

namespace {

const QString kVerifyText =
    QStringLiteral("فشل التحقق من حزمة التحديث: الملف الذي وصل ليس الملف الذي أعلنه الخادم.");
const QString kWrongPackageText = QStringLiteral("حزمة التحديث لا تصلح لهذه الشاشة، ولم تُثبَّت.");

UpdateFailure failure(const QString& code, const QString& message, const QString& text)
{
    return {code, message, text};
}

} // namespace

namespace PackageCheck {

bool isSha256(const QString& text)
{
    if (text.size() != 64)
        return false;
    // Surrounding spaces count as wrong digits, so callers trim first.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

std::optional<qint64> buildOf(const QString& version)
{
    const qsizetype dash = version.lastIndexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    bool ok = false;
    // "1.0.0-" and "1.0.0-7a" give no build, since the whole rest must be a number.
    const qint64 build = version.mid(dash + 1).toLongLong(&ok);
    return ok ? std::optional(build) : std::nullopt;
}

std::optional<UpdateFailure> checkRelease(const UpdateInstallRequest& request, const QString& serverBaseUrl,
                                          qint64 maxBytes)
{
    if (!request.sha256 || !isSha256(request.sha256->trimmed()))
        return failure(
            UpdateFailure::kNoChecksum, QStringLiteral("The release carries no SHA-256 of its package"),
            QStringLiteral("لا يمكن تثبيت هذا الإصدار: لم يرسل الخادم بصمة SHA-256 لحزمة التحديث."));
    const QUrl url(request.downloadUrl);
    const QUrl server(serverBaseUrl);
    // An address without a host has no origin to compare. The message drops user info and query,
    // which could carry credentials into a log.
    if (!url.isValid() || url.host().isEmpty() || !isSameOrigin(url, server))
        return failure(UpdateFailure::kForeignOrigin,
                       QStringLiteral("The download address is not of the server's origin: ") +
                           url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString(),
                       QStringLiteral("رابط تنزيل التحديث لا يعود لخادم الإدارة، فلم يُنزَّل."));
    // A size is optional; when given, both 1 and maxBytes still pass.
    if (request.fileSizeBytes && (*request.fileSizeBytes <= 0 || *request.fileSizeBytes > maxBytes))
        return failure(UpdateFailure::kTooLarge,
                       QStringLiteral("The release's size of %1 bytes is outside 1..%2")
                           .arg(*request.fileSizeBytes)
                           .arg(maxBytes),
                       QStringLiteral("حزمة التحديث أكبر من المسموح به على هذه الشاشة."));
    return std::nullopt;
}

std::optional<UpdateFailure> checkDownloaded(const UpdateInstallRequest& request, const Downloaded& file,
                                             const Expectation& expected, const PackageTool& tool)
{
    if (request.fileSizeBytes && file.size != *request.fileSizeBytes)
        return failure(
            UpdateFailure::kSizeMismatch,
            QStringLiteral("Expected %1 bytes, received %2").arg(*request.fileSizeBytes).arg(file.size),
            kVerifyText);
    const QString wanted = request.sha256.value_or(QString()).trimmed().toLower();
    // An empty digest means that the file could not be read, so it must fail by itself. The
    // release's text is trimmed and lowered first because FileDigest writes lower-case hex.
    if (file.sha256.isEmpty() || file.sha256 != wanted)
        return failure(UpdateFailure::kChecksumMismatch,
                       QStringLiteral("SHA-256 is %1, the release says %2").arg(file.sha256, wanted),
                       kVerifyText);
    if (!file.fields)
        return failure(UpdateFailure::kNotAPackage, QStringLiteral("The file is not a Debian package"),
                       kWrongPackageText);
    const PackageTool::Fields& fields = *file.fields;
    if (fields.package != expected.packageName)
        return failure(
            UpdateFailure::kPackageName,
            QStringLiteral("Expected package %1, got %2").arg(expected.packageName, fields.package),
            kWrongPackageText);
    // An unknown machine refuses every package, even one for "all".
    if (expected.architecture.isEmpty() ||
        (fields.architecture != expected.architecture && fields.architecture != u"all"))
        return failure(UpdateFailure::kArchitecture,
                       QStringLiteral("Package for %1, this machine is %2")
                           .arg(fields.architecture, expected.architecture),
                       kWrongPackageText);
    // A comparison that gives no answer counts as not newer, and an equal version is refused too.
    const std::optional<int> order = tool.compareVersions(fields.version, expected.runningVersion);
    if (!order || *order <= 0)
        return failure(UpdateFailure::kNotNewer,
                       QStringLiteral("Package version %1 is not newer than the running %2")
                           .arg(fields.version, expected.runningVersion),
                       QStringLiteral("حزمة التحديث ليست أحدث من الإصدار الذي يعمل الآن، ولم تُثبَّت."));
    // A newer package can still be the wrong one: for build 7, "1.0.0-7" passes, while "1.0.0-8"
    // or a version without a build number is refused.
    if (buildOf(fields.version) != std::optional(request.versionCode))
        return failure(
            UpdateFailure::kBuildMismatch,
            QStringLiteral("Package version %1 is not build %2").arg(fields.version).arg(request.versionCode),
            kWrongPackageText);
    return std::nullopt;
}

} // namespace PackageCheck
