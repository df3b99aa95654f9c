#pragma once

#include "state/DeviceInfo.h"
#include "ui/Dialog.h"

#include <QMetaObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class ApiService;
class AppSnackBar;
class AppUpdateService;
class AudioSettings;
class DeviceIdentity;
class DeviceTokenStore;
class PageStack;
class StorageFacts;
class VideoFitSetting;
class WindowControl;
struct UpdateInfo;

// The technician's control panel of a paired display, opened by the player after the PIN lock: device
// facts, video fit, volume and mute, orientation, the update row, clearing the cache, the PIN, the
// server address, unpairing and closing the player. Tapping outside closes it.
//
// After every asynchronous step the panel checks that it is still shown and drops the result when it is
// not; a confirmed unpairing still removes the token then.
class SettingsPanel : public Dialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QString headerVersionLine READ headerVersionLine NOTIFY factsChanged)
    Q_PROPERTY(QVariantList factRows READ factRows NOTIFY factsChanged)
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY factsChanged)
    Q_PROPERTY(QString fitSubtitle READ fitSubtitle NOTIFY fitChanged)
    Q_PROPERTY(QString fitIcon READ fitIcon NOTIFY fitChanged)
    Q_PROPERTY(bool muted READ isMuted NOTIFY soundChanged)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY soundChanged)
    Q_PROPERTY(QString volumeIcon READ volumeIcon NOTIFY soundChanged)
    Q_PROPERTY(QString muteButtonText READ muteButtonText NOTIFY soundChanged)
    Q_PROPERTY(double sliderPosition READ sliderPosition NOTIFY soundChanged)
    Q_PROPERTY(bool landscape READ isLandscape NOTIFY orientationChanged)
    Q_PROPERTY(QString orientationSubtitle READ orientationSubtitle NOTIFY orientationChanged)
    Q_PROPERTY(QString orientationIcon READ orientationIcon NOTIFY orientationChanged)
    Q_PROPERTY(QString updateSubtitle READ updateSubtitle NOTIFY updateRowChanged)
    Q_PROPERTY(QString updateButtonText READ updateButtonText NOTIFY updateRowChanged)
    Q_PROPERTY(bool updateButtonEnabled READ isUpdateButtonEnabled NOTIFY updateRowChanged)
    Q_PROPERTY(bool clearing READ isClearing NOTIFY clearingChanged)
    Q_PROPERTY(QString clearButtonText READ clearButtonText NOTIFY clearingChanged)
    Q_MOC_INCLUDE("screens/StorageFacts.h")
    Q_PROPERTY(StorageFacts* storage READ storage CONSTANT)
public:
    static inline const QString kTitle = QStringLiteral("إعدادات المشغل");
    static inline const QString kUnpairConfirmTitle = QStringLiteral("تأكيد فك الاقتران");

    struct Services {
        ApiService& api;
        PageStack& pages;
        AppSnackBar& snackBar;
        AudioSettings& audio;
        VideoFitSetting& videoFit;
        AppUpdateService& updates;
        DeviceTokenStore& tokens;
        DeviceIdentity& identity;
        WindowControl& window;
        // The panel's own facts collector.
        std::function<DeviceInfo()> collectFacts;
        // Empties every cache the player keeps (media files, decoded pictures, ...) and answers the
        // freed megabytes with two decimals.
        std::function<QString()> clearCache;
        // Whether storage can be written, the cached files, the download in progress; the panel owns it.
        StorageFacts* storage = nullptr;
    };
    // The screens the panel opens; built by the screen factory.
    struct Navigation {
        std::function<Dialog*()> createChangePinDialog;
        std::function<Screen*()> createServerAddressPage;
        std::function<Dialog*(const UpdateInfo& release)> createUpdateDialog;
    };

    SettingsPanel(Services services, Navigation navigation, std::function<void()> leaveToPairing,
                  QObject* parent = nullptr);
    ~SettingsPanel() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/SettingsPanelView.qml"));
    }
    [[nodiscard]] QString title() const override { return kTitle; }
    void close() override;
    [[nodiscard]] bool isShown() const;

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] QString versionText() const;
    [[nodiscard]] QString headerVersionLine() const;
    // The device facts box: one {icon, label, value} per row.
    [[nodiscard]] QVariantList factRows() const;
    [[nodiscard]] QString serverAddress() const { return m_serverAddress; }
    [[nodiscard]] QString fitSubtitle() const;
    [[nodiscard]] QString fitIcon() const;
    [[nodiscard]] bool isMuted() const;
    [[nodiscard]] double volume() const;
    [[nodiscard]] QString volumeText() const;
    [[nodiscard]] QString volumeIcon() const;
    [[nodiscard]] QString muteButtonText() const;
    [[nodiscard]] double sliderPosition() const;
    [[nodiscard]] bool isLandscape() const { return m_landscape; }
    [[nodiscard]] QString orientationSubtitle() const;
    [[nodiscard]] QString orientationIcon() const;
    [[nodiscard]] QString updateSubtitle() const;
    [[nodiscard]] QString updateButtonText() const;
    [[nodiscard]] bool isUpdateButtonEnabled() const;
    [[nodiscard]] bool isClearing() const { return m_clearing; }
    [[nodiscard]] QString clearButtonText() const;
    [[nodiscard]] StorageFacts* storage() const { return m_services.storage; }

    [[nodiscard]] Q_INVOKABLE static double cardWidth(double screenWidth);
    [[nodiscard]] Q_INVOKABLE static double cardMaxHeight(double screenHeight);
    // The whole percent a volume reads as ("0.999" reads 99).
    [[nodiscard]] static int volumePercent(double volume);

    // The controls, in the order they stand.
    Q_INVOKABLE void cycleVideoFit();
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleOrientation();
    Q_INVOKABLE void runUpdateAction();
    Q_INVOKABLE void clearCache();
    Q_INVOKABLE void changePin();
    Q_INVOKABLE void changeServerAddress();
    Q_INVOKABLE void unpair();
    Q_INVOKABLE void closePlayer();
    // The × of the header: closes with no result.
    Q_INVOKABLE void closePanel() { dismiss(); }

signals:
    void loadingChanged();
    void factsChanged();
    void fitChanged();
    void soundChanged();
    void orientationChanged();
    void updateRowChanged();
    void clearingChanged();
    // The cache clearing ran (a clearing cut short has removed files too), also when the panel closed
    // meanwhile.
    void cacheCleared();

private:
    void loadFacts();
    void checkForUpdate();
    void openUpdateDialog(const UpdateInfo& release);
    void finishUnpairing();
    void showSuccess(const QString& message);
    [[nodiscard]] QString fact(const QString& key) const;

    Services m_services;
    Navigation m_navigation;
    std::function<void()> m_leaveToPairing;
    QMetaObject::Connection m_volumeWatch;
    QMetaObject::Connection m_muteWatch;

    std::optional<DeviceInfo> m_facts;
    QString m_serverAddress;
    bool m_loading = true;
    bool m_clearing = false;
    bool m_landscape = true;
    bool m_closed = false;
};
