#pragma once

#include <QString>

// Every key the player persists. Secrets are listed for the secure store; their preference entries are
// only ever read (left there by earlier installations) or removed.
namespace PreferenceKeys {
inline const QString serverBaseUrl = QStringLiteral("server_base_url");
inline const QString deviceToken = QStringLiteral("device_sanctum_token");
inline const QString settingsPin = QStringLiteral("device_admin_security_pin");
inline const QString volumeLevel = QStringLiteral("app_volume_level");
inline const QString isMuted = QStringLiteral("app_is_muted");
inline const QString videoFitMode = QStringLiteral("signage_video_fit_mode");
inline const QString lastInstalledBuildNumber = QStringLiteral("last_installed_build_number");
inline const QString pendingOtaOperationId = QStringLiteral("pending_ota_operation_id");
inline const QString pendingOtaReleaseId = QStringLiteral("pending_ota_release_id");
inline const QString pendingOtaTargetCode = QStringLiteral("pending_ota_target_code");
// Wrong settings PINs in a row and when the last one was typed (milliseconds since the epoch, UTC).
inline const QString pinFailures = QStringLiteral("settings_pin_failed_attempts");
inline const QString pinLastFailureAt = QStringLiteral("settings_pin_last_failure_at");
} // namespace PreferenceKeys
