#include "screens/SettingsPanel.h"

#include "DeploymentSettings.h"
#include "platform/WindowControl.h"
#include "screens/ConfirmationDialog.h"
#include "screens/StorageFacts.h"
#include "server/ApiService.h"
#include "server/AppUpdateService.h"
#include "server/UnpairJob.h"
#include "state/AudioSettings.h"
#include "state/DeviceIdentity.h"
#include "state/VideoFitSetting.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString kNoValue = QStringLiteral("—");

QVariantMap factRow(const QString& icon, const QString& label, const QString& value)
{
    return {
        {QStringLiteral("icon"), icon}, {QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace

SettingsPanel::SettingsPanel(Services services, Navigation navigation, std::function<void()> leaveToPairing,
                             QObject* parent)
    : Dialog(parent)
    , m_services(std::move(services))
    , m_navigation(std::move(navigation))
    , m_leaveToPairing(std::move(leaveToPairing))
{
    if (m_services.storage)
        m_services.storage->setParent(this);
    m_volumeWatch =
        connect(&m_services.audio, &AudioSettings::volumeChanged, this, &SettingsPanel::soundChanged);
    m_muteWatch =
        connect(&m_services.audio, &AudioSettings::mutedChanged, this, &SettingsPanel::soundChanged);
    connect(&m_services.videoFit, &VideoFitSetting::modeChanged, this, &SettingsPanel::fitChanged);
    connect(&m_services.updates, &AppUpdateService::stateChanged, this, &SettingsPanel::updateRowChanged);
    // The facts arrive after the panel is on screen: until then it shows its spinner.
    QTimer::singleShot(0, this, [this] { loadFacts(); });
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::close()
{
    m_closed = true;
    disconnect(m_volumeWatch);
    disconnect(m_muteWatch);
}

bool SettingsPanel::isShown() const
{
    return !m_closed && m_services.pages.contains(this);
}

void SettingsPanel::loadFacts()
{
    DeviceInfo facts = m_services.collectFacts ? m_services.collectFacts() : DeviceInfo();
    const QString address = m_services.api.loadServerBaseUrl();
    if (!isShown())
        return;
    m_facts = std::move(facts);
    m_serverAddress = address;
    emit factsChanged();
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
}

// --- What the panel shows

QString SettingsPanel::fact(const QString& key) const
{
    return m_facts ? m_facts->value(key) : QString();
}

QString SettingsPanel::versionText() const
{
    const QString fromFacts = fact(DeviceInfo::kAppVersion);
    if (!fromFacts.isEmpty())
        return fromFacts;
    const QString running = m_services.identity.appVersionText();
    return running.isEmpty() ? kNoValue : running;
}

QString SettingsPanel::headerVersionLine() const
{
    return DeploymentSettings::brandName() + QStringLiteral(" • ") + versionText();
}

QVariantList SettingsPanel::factRows() const
{
    const auto orDefault = [this](const QString& key, const QString& fallback) {
        const QString value = fact(key);
        return value.isEmpty() ? fallback : value;
    };
    const QString model =
        (fact(DeviceInfo::kBrand) + u' ' + orDefault(DeviceInfo::kModel, QStringLiteral("عرض عام")))
            .trimmed();
    return {
        factRow(QStringLiteral("badge"), QStringLiteral("معرف الشاشة"),
                orDefault(DeviceInfo::kUuid, kNoValue)),
        factRow(QStringLiteral("devices"), QStringLiteral("الجهاز والموديل"), model),
        factRow(QStringLiteral("network"), QStringLiteral("عنوان الـ IP"),
                orDefault(DeviceInfo::kIp, QStringLiteral("127.0.0.1"))),
        factRow(QStringLiteral("storage"), QStringLiteral("المساحة المتوفرة"),
                orDefault(DeviceInfo::kDiskFree, QStringLiteral("غير محدد"))),
        factRow(QStringLiteral("info"), QStringLiteral("إصدار التطبيق"), versionText()),
    };
}

QString SettingsPanel::fitSubtitle() const
{
    return VideoFitMode::description(m_services.videoFit.mode());
}

QString SettingsPanel::fitIcon() const
{
    return VideoFitMode::iconName(m_services.videoFit.mode());
}

bool SettingsPanel::isMuted() const
{
    return m_services.audio.isMuted();
}

double SettingsPanel::volume() const
{
    return m_services.audio.volume();
}

int SettingsPanel::volumePercent(double volume)
{
    // Cut to a whole number, but not below what the figure means: 0.29 × 100 is 28.999… in binary.
    return static_cast<int>(std::floor(std::clamp(volume, 0.0, 1.0) * 100.0 + 1e-9));
}

QString SettingsPanel::volumeText() const
{
    return QStringLiteral("مستوى الصوت: ") +
           (isMuted() ? QStringLiteral("مكتوم") : QString::number(volumePercent(volume())) + u'%');
}

QString SettingsPanel::volumeIcon() const
{
    if (isMuted() || volume() == 0.0)
        return QStringLiteral("volumeOff");
    return volume() < 0.5 ? QStringLiteral("volumeDown") : QStringLiteral("volumeUp");
}

QString SettingsPanel::muteButtonText() const
{
    return isMuted() ? QStringLiteral("تشغيل") : QStringLiteral("كتم");
}

double SettingsPanel::sliderPosition() const
{
    return isMuted() ? 0.0 : volume();
}

QString SettingsPanel::orientationSubtitle() const
{
    return m_landscape ? QStringLiteral("أفقي (Landscape)") : QStringLiteral("عمودي (Portrait)");
}

QString SettingsPanel::orientationIcon() const
{
    return m_landscape ? QStringLiteral("screenLandscape") : QStringLiteral("screenPortrait");
}

QString SettingsPanel::updateSubtitle() const
{
    const UpdateState& state = m_services.updates.state();
    switch (state.status) {
    case UpdateStatus::Downloading:
        return QStringLiteral("جاري التنزيل: ") + QString::number(state.progress) + u'%';
    case UpdateStatus::Available:
        if (state.release)
            return QStringLiteral("تحديث متوفر: v") + state.release->versionName;
        break;
    default:
        break;
    }
    return QStringLiteral("فحص وتثبيت أحدث إصدار تلقائياً");
}

QString SettingsPanel::updateButtonText() const
{
    const UpdateState& state = m_services.updates.state();
    switch (state.status) {
    case UpdateStatus::Downloading:
    case UpdateStatus::Checking:
        return QStringLiteral("جاري...");
    case UpdateStatus::Available:
        if (state.release)
            return QStringLiteral("تثبيت الآن");
        break;
    default:
        break;
    }
    return QStringLiteral("فحص التحديث");
}

bool SettingsPanel::isUpdateButtonEnabled() const
{
    const UpdateStatus::Value status = m_services.updates.state().status;
    return status != UpdateStatus::Downloading && status != UpdateStatus::Checking;
}

QString SettingsPanel::clearButtonText() const
{
    return m_clearing ? QStringLiteral("جاري...") : QStringLiteral("تنظيف");
}

double SettingsPanel::cardWidth(double screenWidth)
{
    return std::clamp(screenWidth * 0.9, 330.0, 520.0);
}

double SettingsPanel::cardMaxHeight(double screenHeight)
{
    return std::clamp(screenHeight * 0.85, 380.0, 640.0);
}

// --- Controls

void SettingsPanel::cycleVideoFit()
{
    (void)m_services.videoFit.cycleMode();
}

void SettingsPanel::setVolume(double volume)
{
    m_services.audio.setVolume(volume);
}

void SettingsPanel::toggleMute()
{
    m_services.audio.toggleMute();
}

void SettingsPanel::toggleOrientation()
{
    // Not stored: every opening starts from landscape, so the first press always asks for portrait.
    m_landscape = !m_landscape;
    emit orientationChanged();
    m_services.window.requestOrientation(m_landscape ? WindowControl::Orientation::Landscape
                                                     : WindowControl::Orientation::Portrait);
}

void SettingsPanel::runUpdateAction()
{
    if (!isUpdateButtonEnabled())
        return;
    const UpdateState& state = m_services.updates.state();
    if (state.status == UpdateStatus::Available && state.release) {
        openUpdateDialog(*state.release);
        return;
    }
    checkForUpdate();
}

void SettingsPanel::checkForUpdate()
{
    UpdateCheck* check = m_services.updates.checkForUpdate(m_services.api, true);
    connect(check, &UpdateCheck::finished, this, [this, check] {
        if (!isShown())
            return;
        if (check->outcome() == UpdateCheck::Outcome::Available && check->release()) {
            openUpdateDialog(*check->release());
            return;
        }
        if (!check->message().isEmpty())
            showAppSnackBar(m_services.snackBar, this, check->message(),
                            check->messageIsError() ? AppSnackBarType::Error : AppSnackBarType::Success);
    });
}

void SettingsPanel::openUpdateDialog(const UpdateInfo& release)
{
    if (!m_navigation.createUpdateDialog)
        return;
    if (Dialog* dialog = m_navigation.createUpdateDialog(release))
        m_services.pages.openDialog(dialog);
}

void SettingsPanel::clearCache()
{
    if (m_clearing)
        return;
    m_clearing = true;
    emit clearingChanged();
    // On the next turn, so the busy button is drawn before the files go.
    QTimer::singleShot(0, this, [this] {
        QString freed;
        bool cleared = false;
        try {
            freed = m_services.clearCache ? m_services.clearCache() : QStringLiteral("0.00");
            cleared = true;
        } catch (const std::exception&) {
            // What could not be deleted stays; the panel has nothing to say about it.
        }
        emit cacheCleared();
        if (!isShown())
            return;
        m_clearing = false;
        emit clearingChanged();
        if (cleared)
            showSuccess(QStringLiteral("تم تنظيف الذاكرة المؤقتة وتحرير ") + freed +
                        QStringLiteral(" MB بنجاح"));
    });
}

void SettingsPanel::changePin()
{
    if (!m_navigation.createChangePinDialog)
        return;
    Dialog* dialog = m_navigation.createChangePinDialog();
    if (!dialog)
        return;
    QPointer<SettingsPanel> self(this);
    m_services.pages.openDialog(dialog, [self](DialogResult::Value result) {
        if (self && DialogResult::isTrue(result) && self->isShown())
            self->showSuccess(QStringLiteral("تم تغيير رمز PIN للحماية بنجاح"));
    });
}

void SettingsPanel::changeServerAddress()
{
    if (!m_navigation.createServerAddressPage)
        return;
    Screen* page = m_navigation.createServerAddressPage();
    if (!page)
        return;
    QPointer<SettingsPanel> self(this);
    m_services.pages.pushForResult(page, [self](DialogResult::Value result) {
        // The list stays up while the facts and the address are read again.
        if (self && DialogResult::isTrue(result) && self->isShown())
            self->loadFacts();
    });
}

void SettingsPanel::unpair()
{
    auto* confirmation = new ConfirmationDialog(
        {kUnpairConfirmTitle,
         QStringLiteral("هل أنت متأكد من فك اقتران هذا الجهاز؟ سيتوقف البث فوراً وسيتطلب إدخال رمز جديد."),
         QStringLiteral("إلغاء"), QStringLiteral("فك الاقتران الآن")});
    QPointer<SettingsPanel> self(this);
    ApiService& api = m_services.api;
    DeviceTokenStore& tokens = m_services.tokens;
    m_services.pages.openDialog(confirmation, [self, &api, &tokens](DialogResult::Value result) {
        if (!DialogResult::isTrue(result))
            return;
        // Confirmed: the job belongs to nobody on screen, so the token goes even if the panel is closed
        // while the server is still being told.
        auto* job = new UnpairJob(api, tokens);
        if (self)
            QObject::connect(job, &UnpairJob::finished, self.data(), [self] { self->finishUnpairing(); });
        job->start();
    });
}

void SettingsPanel::finishUnpairing()
{
    if (!isShown())
        return;
    accept();
    if (m_leaveToPairing)
        m_leaveToPairing();
}

void SettingsPanel::closePlayer()
{
    m_services.window.closeWindow();
    m_services.window.exitProcess(0);
}

void SettingsPanel::showSuccess(const QString& message)
{
    showAppSnackBar(m_services.snackBar, this, message, AppSnackBarType::Success);
}
