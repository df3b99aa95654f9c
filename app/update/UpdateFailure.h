#pragma once

#include <QString>

// Why an update stopped: the code and the text sent to the server with the "failed" report, and the
// Arabic message the update dialog shows.
struct UpdateFailure {
    QString code;
    QString message;
    QString operatorMessage;

    friend bool operator==(const UpdateFailure&, const UpdateFailure&) = default;

    // The codes, one per cause.
    static inline const QString kNoChecksum = QStringLiteral("CHECKSUM_MISSING");
    static inline const QString kForeignOrigin = QStringLiteral("DOWNLOAD_ORIGIN_REFUSED");
    static inline const QString kDownloadFailed = QStringLiteral("DOWNLOAD_FAILED");
    static inline const QString kDownloadTimedOut = QStringLiteral("DOWNLOAD_TIMEOUT");
    static inline const QString kTooLarge = QStringLiteral("DOWNLOAD_TOO_LARGE");
    static inline const QString kNoSpace = QStringLiteral("INSUFFICIENT_STORAGE");
    static inline const QString kSizeMismatch = QStringLiteral("SIZE_MISMATCH");
    static inline const QString kChecksumMismatch = QStringLiteral("CHECKSUM_MISMATCH");
    static inline const QString kNotAPackage = QStringLiteral("NOT_A_PACKAGE");
    static inline const QString kPackageName = QStringLiteral("PACKAGE_NAME_MISMATCH");
    static inline const QString kArchitecture = QStringLiteral("ARCHITECTURE_MISMATCH");
    static inline const QString kNotNewer = QStringLiteral("VERSION_NOT_NEWER");
    static inline const QString kBuildMismatch = QStringLiteral("BUILD_MISMATCH");
    static inline const QString kInstallerMissing = QStringLiteral("INSTALLER_UNAVAILABLE");
    static inline const QString kInstallFailed = QStringLiteral("INSTALL_FAILED");
    static inline const QString kInterrupted = QStringLiteral("INSTALL_INTERRUPTED");
    static inline const QString kSuperseded = QStringLiteral("SUPERSEDED");
    // The helper put the kept build back: the new one never became ready, or kept failing.
    static inline const QString kRolledBackNotReady = QStringLiteral("ROLLBACK_NOT_READY");
    static inline const QString kRolledBackCrashing = QStringLiteral("ROLLBACK_CRASHING");

    // The install helper's refusals of what the company's release key did not sign.
    static inline const QString kNoTrustedKey = QStringLiteral("NO_TRUSTED_KEY");
    static inline const QString kSignatureMissing = QStringLiteral("SIGNATURE_MISSING");
    static inline const QString kSignatureUntrusted = QStringLiteral("SIGNATURE_UNTRUSTED");
    static inline const QString kSignatureInvalid = QStringLiteral("SIGNATURE_INVALID");

    static inline const QString kUnavailableText =
        QStringLiteral("التثبيت التلقائي غير متاح على هذه الشاشة: أداة التثبيت غير موجودة.");
    static inline const QString kNoTrustedKeyText =
        QStringLiteral("لا تُثبَّت التحديثات على هذه الشاشة: بُنيت حزمتها دون مفتاح توقيع موثوق به "
                       "(NO_TRUSTED_KEY). بقي الإصدار الحالي يعمل.");
    // %1: the helper's code.
    static inline const QString kNotSignedText =
        QStringLiteral("رفضت أداة التثبيت حزمة التحديث لأنها غير موقّعة بمفتاح الشركة الموثوق به (%1)، "
                       "وبقي الإصدار الحالي يعمل.");
};
