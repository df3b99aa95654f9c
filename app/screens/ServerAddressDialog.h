#pragma once

#include "screens/ErrorDetailsOpener.h"
#include "ui/Screen.h"

#include <QPointer>
#include <functional>

class ApiService;
class ConnectionTestJob;
class PageStack;
class PairingService;

// The server address page: a full page where the technician sets the management server's base URL,
// tests whether it answers, and saves. Pushed over another screen it can go back (and answers true
// after a save); opened in place of the player it can only save, which leads to pairing.
class ServerAddressDialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString addressText READ addressText NOTIFY addressTextChanged)
    Q_PROPERTY(bool testing READ isTesting NOTIFY testingChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    Q_PROPERTY(bool lastTestSucceeded READ lastTestSucceeded NOTIFY statusChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack CONSTANT)
    Q_PROPERTY(QString defaultAddress READ defaultAddress CONSTANT)
    Q_PROPERTY(QString restoreLabel READ restoreLabel CONSTANT)
public:
    static inline const QString kErrorTitle = QStringLiteral("تعذر الاتصال بالخادم");

    struct Navigation {
        // Used when the page cannot go back: a save replaces it by a new pairing screen.
        std::function<Screen*()> createPairingScreen;
        ErrorDetailsOpener showErrorDetails;
    };

    ServerAddressDialog(ApiService& api, PairingService& pairing, PageStack& pages, bool canGoBack,
                        Navigation navigation, QObject* parent = nullptr);
    ~ServerAddressDialog() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/ServerAddressDialogView.qml"));
    }
    void close() override;

    [[nodiscard]] QString addressText() const { return m_addressText; }
    [[nodiscard]] bool isTesting() const { return m_testing; }
    [[nodiscard]] QString statusMessage() const { return m_statusMessage; }
    [[nodiscard]] bool hasStatus() const { return !m_statusMessage.isEmpty(); }
    [[nodiscard]] bool lastTestSucceeded() const { return m_lastTestSucceeded; }
    [[nodiscard]] bool canGoBack() const { return m_canGoBack; }
    [[nodiscard]] QString defaultAddress() const;
    [[nodiscard]] QString restoreLabel() const;

    // The field's text as typed; there is no filter.
    Q_INVOKABLE void setAddressText(const QString& text);
    // Puts the default address into the field; nothing is saved or tested.
    Q_INVOKABLE void restoreDefault();
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void save();
    // "إلغاء والعودة": closes without a result.
    Q_INVOKABLE void cancel();

signals:
    void addressTextChanged();
    void testingChanged();
    void statusChanged();

private:
    void onTestFinished(ConnectionTestJob* job, const QString& address);
    void setTesting(bool testing);

    ApiService& m_api;
    PairingService& m_pairing;
    PageStack& m_pages;
    bool m_canGoBack;
    Navigation m_navigation;

    QString m_addressText;
    bool m_testing = false;
    QString m_statusMessage;
    bool m_lastTestSucceeded = false;
    bool m_closed = false;
};
