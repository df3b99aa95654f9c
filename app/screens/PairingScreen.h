#pragma once

#include "screens/ErrorDetailsOpener.h"
#include "screens/FilteredEdit.h"
#include "state/DeviceInfo.h"
#include "ui/Screen.h"

#include <functional>
#include <optional>

class DeviceIdentity;
class PageStack;
class PairingJob;
class PairingLayout;
class PairingService;
class SettingsPinStore;

// What a display shows while it has no device token: the technician types the pairing code from the
// control panel and chooses the settings PIN; on success the token and PIN are stored and the screen
// replaces itself by the player. Laid out right to left; the code is written left to right.
class PairingScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString codeText READ codeText NOTIFY codeTextChanged)
    Q_PROPERTY(QString pinText READ pinText NOTIFY pinTextChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY versionLineChanged)
    Q_PROPERTY(QString makerWebAddress READ makerWebAddress CONSTANT)
    Q_PROPERTY(QString brandName READ brandName CONSTANT)
    Q_PROPERTY(PairingLayout* layout READ layout CONSTANT)
public:
    // Where the screen goes: the screens it opens are built by the screen factory.
    struct Navigation {
        std::function<Screen*()> createPlayerScreen;
        std::function<Screen*()> createServerAddressPage;
        ErrorDetailsOpener showErrorDetails;
    };
    using FactsCollector = std::function<DeviceInfo()>;

    static inline const QString kErrorTitle = QStringLiteral("خطأ في اقتران الشاشة");

    PairingScreen(PairingService& pairing, SettingsPinStore& pins, const DeviceIdentity& identity,
                  FactsCollector collectFacts, PageStack& pages, Navigation navigation,
                  QObject* parent = nullptr);
    ~PairingScreen() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/PairingScreenView.qml"));
    }
    void close() override;

    [[nodiscard]] QString codeText() const { return m_codeText; }
    [[nodiscard]] QString pinText() const { return m_pinText; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool hasError() const { return !m_errorMessage.isEmpty(); }
    [[nodiscard]] QString versionLine() const;
    [[nodiscard]] QString makerWebAddress() const;
    // The product's Arabic name, a deployment setting.
    [[nodiscard]] QString brandName() const;
    [[nodiscard]] PairingLayout* layout() const { return m_layout; }
    [[nodiscard]] bool hasFacts() const { return m_facts.has_value(); }

    // The fields' edits, through their input filters; the fields show what these return.
    Q_INVOKABLE FilteredEdit editCode(const QString& text, int cursor);
    Q_INVOKABLE FilteredEdit editPin(const QString& text, int cursor);
    // Enter in the code field: only moves the focus on to the PIN field.
    Q_INVOKABLE void submitCode();
    // The confirm button and Enter in the PIN field.
    Q_INVOKABLE void pair();
    // The "إعدادات الخادم" button.
    Q_INVOKABLE void openServerSettings();
    // A provisioned display: the code and the PIN go into the fields as if typed, and with a code the
    // confirm button is pressed, so pairing follows every rule of a typed one (a missing PIN included).
    void fillIn(const QString& code, const QString& pin);

signals:
    void codeTextChanged();
    void pinTextChanged();
    void busyChanged();
    void errorMessageChanged();
    void versionLineChanged();
    void pinFocusRequested();

private:
    void receiveFacts();
    void onPairingFinished(PairingJob* job, const QString& pin);
    void fail(const QString& message, const std::optional<RequestFailure>& failure);
    void setBusy(bool busy);
    void setErrorMessage(const QString& message);

    PairingService& m_pairing;
    SettingsPinStore& m_pins;
    const DeviceIdentity& m_identity;
    FactsCollector m_collectFacts;
    PageStack& m_pages;
    Navigation m_navigation;
    PairingLayout* m_layout;

    QString m_codeText;
    QString m_pinText;
    bool m_busy = false;
    QString m_errorMessage;
    std::optional<DeviceInfo> m_facts;
    bool m_closed = false;
};
