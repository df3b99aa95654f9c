/*
 * Lets the server address be edited, tested and saved. Testing and saving are independent: a test
 * stores nothing, and a save asks for no successful test. A test runs as a job that ends in
 * onTestFinished, which reports the outcome and, on failure, can open an error dialog whose retry
 * starts the next test. Saving either pops the page or replaces it by the pairing screen.
 */
#include "screens/ServerAddressDialog.h"

#include "DeploymentSettings.h"
#include "server/ApiService.h"
#include "server/ConnectionTestJob.h"
#include "server/PairingService.h"
#include "ui/PageStack.h"

// The field starts with the address loaded through m_api, which must stay declared before
// m_addressText because members are initialised in declaration order.
ServerAddressDialog::ServerAddressDialog(ApiService& api, PairingService& pairing, PageStack& pages,
                                         bool canGoBack, Navigation navigation, QObject* parent)
    : Screen(parent)
    , m_api(api)
    , m_pairing(pairing)
    , m_pages(pages)
    , m_canGoBack(canGoBack)
    , m_navigation(std::move(navigation))
    , m_addressText(m_api.loadServerBaseUrl())
{
}

ServerAddressDialog::~ServerAddressDialog() = default;

void ServerAddressDialog::close()
{
    m_closed = true;
}

QString ServerAddressDialog::defaultAddress() const
{
    return DeploymentSettings::defaultServerBaseUrl();
}

QString ServerAddressDialog::restoreLabel() const
{
    return QStringLiteral("استعادة الرابط الافتراضي للمنظومة (") + defaultAddress() + u')';
}

void ServerAddressDialog::setAddressText(const QString& text)
{
    if (text == m_addressText)
        return;
    m_addressText = text;
    emit addressTextChanged();
}

void ServerAddressDialog::restoreDefault()
{
    setAddressText(defaultAddress());
}

void ServerAddressDialog::testConnection()
{
    const QString address = m_addressText.trimmed();
    if (address.isEmpty() || m_testing || m_closed)
        return;
    setTesting(true);
    // Clearing the text hides the old status during the test; m_lastTestSucceeded keeps the
    // earlier outcome until the new one arrives.
    m_statusMessage.clear();
    emit statusChanged();
    ConnectionTestJob* job = m_pairing.testServerConnection(address);
    // The tested address is captured, so the report names it even if the field has been edited
    // since.
    connect(job, &ConnectionTestJob::finished, this, [this, job, address] { onTestFinished(job, address); });
}

void ServerAddressDialog::onTestFinished(ConnectionTestJob* job, const QString& address)
{
    if (m_closed)
        return;
    const bool reachable = job->reachable();
    // Lowered before the error dialog opens, since its retry would otherwise be turned away by
    // testConnection.
    setTesting(false);
    m_lastTestSucceeded = reachable;
    m_statusMessage = reachable ? QStringLiteral("تم الاتصال بالخادم بنجاح! جاهز للاقتران.")
                                : QStringLiteral("فشل الاتصال: يرجى التحقق من الرابط والشبكة.");
    // Sent once, after both the outcome and the text are set, so the view never pairs a new text
    // with an old outcome.
    emit statusChanged();
    if (reachable || !m_navigation.showErrorDetails)
        return;

    const QString message =
        QStringLiteral("لم يتمكن التطبيق من الوصول إلى العنوان:\n") + address +
        QStringLiteral("\nيرجى التأكد من تشغيل السيرفر ومن وجود الجهاز على نفس الشبكة المحلية أو "
                       "التحقق من المنفذ.");
    // The job's outcome is read as a plain yes or no, so a text stands in for a request failure.
    const QString details = QStringLiteral("Target URL: ") + address +
                            QStringLiteral("\nConnection test returned false (Unreachable host or timeout)");
    QPointer<ServerAddressDialog> guard(this);
    m_navigation.showErrorDetails(*this, kErrorTitle, message, std::nullopt, details, [guard] {
        // Retry reads the field afresh, so it tests a corrected address if there is one.
        if (guard)
            guard->testConnection();
    });
}

void ServerAddressDialog::save()
{
    const QString address = m_addressText.trimmed();
    if (address.isEmpty() || m_closed)
        return;
    m_api.saveServerBaseUrl(address);
    if (m_canGoBack) {
        // The address is already saved here; the check only keeps pop from removing another page
        // that lies on top.
        if (m_pages.currentPage() == this)
            m_pages.pop(DialogResult::Accepted);
    } else if (m_navigation.createPairingScreen) {
        m_pages.replace(m_navigation.createPairingScreen());
    }
}

void ServerAddressDialog::cancel()
{
    // Does nothing when the page cannot go back, as there is no screen below to return to.
    if (m_canGoBack && !m_closed && m_pages.currentPage() == this)
        m_pages.pop(DialogResult::Dismissed);
}

void ServerAddressDialog::setTesting(bool testing)
{
    if (testing == m_testing)
        return;
    m_testing = testing;
    emit testingChanged();
}
