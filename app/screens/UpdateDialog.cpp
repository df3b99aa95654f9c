#include "screens/UpdateDialog.h"

#include "server/AppUpdateService.h"

#include <algorithm>

UpdateDialog::UpdateDialog(UpdateInfo release, AppUpdateService& updates, QObject* parent)
    : Dialog(parent)
    , m_release(std::move(release))
    , m_updates(updates)
{
    connect(&m_updates, &AppUpdateService::stateChanged, this, &UpdateDialog::stateChanged);
}

QString UpdateDialog::title() const
{
    return isForced() ? QStringLiteral("تحديث إجباري للنظام") : QStringLiteral("تحديث جديد متوفر");
}

QString UpdateDialog::releaseLine() const
{
    return QStringLiteral("إصدار المشغل: v") + m_release.versionName;
}

QString UpdateDialog::currentVersion() const
{
    return u'v' + m_release.currentVersionName;
}

QString UpdateDialog::currentBuild() const
{
    return QStringLiteral("Build ") + QString::number(m_release.currentVersionCode);
}

QString UpdateDialog::newVersion() const
{
    return u'v' + m_release.versionName;
}

QString UpdateDialog::newBuild() const
{
    return QStringLiteral("Build ") + QString::number(m_release.versionCode);
}

bool UpdateDialog::isCloseShown() const
{
    if (isProgressShown())
        return false;
    // A forced release that this display cannot install would otherwise hold the screen for ever.
    return !isForced() || (m_updates.state().status == UpdateStatus::Error && !m_updates.canInstall());
}

bool UpdateDialog::isProgressShown() const
{
    return UpdateStatus::isBusy(m_updates.state().status);
}

QString UpdateDialog::progressText() const
{
    switch (m_updates.state().status) {
    case UpdateStatus::Installing:
        return QStringLiteral("جاري تثبيت حزمة التحديث...");
    case UpdateStatus::Downloading:
        return QStringLiteral("جاري تنزيل حزمة التحديث والتحقق منها...");
    default:
        return {};
    }
}

QString UpdateDialog::progressPercentText() const
{
    return QString::number(m_updates.state().progress) + u'%';
}

bool UpdateDialog::isProgressIndeterminate() const
{
    return m_updates.state().status == UpdateStatus::Installing;
}

double UpdateDialog::progressFraction() const
{
    return std::clamp(m_updates.state().progress / 100.0, 0.0, 1.0);
}

bool UpdateDialog::isErrorShown() const
{
    return m_updates.state().status == UpdateStatus::Error && !errorMessage().isEmpty();
}

QString UpdateDialog::errorMessage() const
{
    return m_updates.state().message.value_or(QString());
}

QString UpdateDialog::mainButtonText() const
{
    return m_updates.state().status == UpdateStatus::Error ? QStringLiteral("إعادة محاولة التنزيل")
                                                           : QStringLiteral("بدء التحديث والتثبيت الآن");
}

double UpdateDialog::cardWidth(double screenWidth)
{
    return std::clamp(screenWidth * 0.85, 320.0, 460.0);
}

void UpdateDialog::startUpdate()
{
    if (!areButtonsShown())
        return;
    m_updates.startUpdateInstall(UpdateInstallRequest::from(m_release));
}

void UpdateDialog::putOff()
{
    if (!isCloseShown())
        return;
    finish(DialogResult::Dismissed);
}
