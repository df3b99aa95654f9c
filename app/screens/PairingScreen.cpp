#include "screens/PairingScreen.h"

#include "DeploymentSettings.h"
#include "screens/InputFilter.h"
#include "screens/PairingLayout.h"
#include "server/PairingJob.h"
#include "server/PairingService.h"
#include "state/DeviceIdentity.h"
#include "state/SettingsPinStore.h"
#include "ui/PageStack.h"

#include <QMetaObject>
#include <QPointer>

namespace {

// The facts as the pairing request sees them before the collection has finished: none, so every
// member takes its fallback.
DeviceInfo noFacts()
{
    DeviceInfo facts;
    for (const QString& key : DeviceInfo::keys())
        facts.set(key, QString());
    return facts;
}

} // namespace

PairingScreen::PairingScreen(PairingService& pairing, SettingsPinStore& pins, const DeviceIdentity& identity,
                             FactsCollector collectFacts, PageStack& pages, Navigation navigation,
                             QObject* parent)
    : Screen(parent)
    , m_pairing(pairing)
    , m_pins(pins)
    , m_identity(identity)
    , m_collectFacts(std::move(collectFacts))
    , m_pages(pages)
    , m_navigation(std::move(navigation))
    , m_layout(new PairingLayout(this))
{
    // versionLine falls back on the identity's text until the facts are there, so it must follow
    // changes of that text.
    connect(&identity, &DeviceIdentity::appVersionTextChanged, this, &PairingScreen::versionLineChanged);
    // The facts arrive after the screen is up, as from any asynchronous source.
    QMetaObject::invokeMethod(this, &PairingScreen::receiveFacts, Qt::QueuedConnection);
}

PairingScreen::~PairingScreen() = default;

void PairingScreen::close()
{
    m_closed = true;
}

QString PairingScreen::makerWebAddress() const
{
    return DeploymentSettings::makerWebAddress();
}

QString PairingScreen::brandName() const
{
    return DeploymentSettings::brandNameArabic();
}

QString PairingScreen::versionLine() const
{
    QString version;
    if (m_facts) {
        version = m_facts->value(DeviceInfo::kVersionName);
    } else {
        const QString text = m_identity.appVersionText();
        // Only the part before the first "+" is shown: "1.4.2+37" becomes "1.4.2".
        version = text.isEmpty() ? QStringLiteral("—") : text.section(u'+', 0, 0);
    }
    return QStringLiteral("إصدار النسخة ") + version;
}

void PairingScreen::receiveFacts()
{
    // The queued call can still arrive after close(), when collecting would serve nothing.
    if (m_closed || !m_collectFacts)
        return;
    m_facts = m_collectFacts();
    emit versionLineChanged();
}

FilteredEdit PairingScreen::editCode(const QString& text, int cursor)
{
    const FilteredEdit edit = InputFilter::pairingCode().apply(m_codeText, text, cursor);
    // An edit that filters back to the held text sends no signal, so the field has to take its
    // text from the return value.
    if (edit.text != m_codeText) {
        m_codeText = edit.text;
        emit codeTextChanged();
    }
    return edit;
}

FilteredEdit PairingScreen::editPin(const QString& text, int cursor)
{
    const FilteredEdit edit = InputFilter::pin().apply(m_pinText, text, cursor);
    if (edit.text != m_pinText) {
        m_pinText = edit.text;
        emit pinTextChanged();
    }
    return edit;
}

void PairingScreen::submitCode()
{
    emit pinFocusRequested();
}

void PairingScreen::pair()
{
    if (m_busy || m_closed)
        return;
    const QString code = PairingService::normalizedPairingCode(m_codeText);
    if (code.isEmpty()) {
        setErrorMessage(QStringLiteral("يرجى إدخال رمز الاقتران الظاهر في لوحة التحكم."));
        return;
    }
    const QString pin = m_pinText.trimmed();
    // The field's filter already stops at four digits, so in practice this catches PINs that are
    // too short.
    if (pin.size() != 4) {
        setErrorMessage(QStringLiteral("رمز PIN للحماية إجباري ويجب أن يتكون من 4 أرقام بالضبط"));
        return;
    }
    // Raised before the job starts, so pressing the button again or Enter ends at the check above.
    setBusy(true);
    setErrorMessage({});

    // Uses the facts as they stand now; a collection that finishes later does not change this
    // request.
    const auto body =
        PairingService::pairingRequestBody(code, m_facts.value_or(noFacts()), m_identity.appVersionText());
    PairingJob* job = m_pairing.pair(body);
    // The PIN travels by copy, so the one checked above is stored even if the field changes
    // meanwhile. With `this` as context, the connection ends with the screen.
    connect(job, &PairingJob::finished, this, [this, job, pin] { onPairingFinished(job, pin); });
}

void PairingScreen::onPairingFinished(PairingJob* job, const QString& pin)
{
    if (!job->succeeded()) {
        fail(job->message(), job->failure());
        return;
    }
    // The job stored the token before it reported success; the PIN follows, and only then do we leave.
    QPointer<PairingScreen> guard(this);
    m_pins.storePin(pin, [this, guard] {
        // The guard comes first because m_closed can only be read while the screen exists. Busy
        // stays set on this path, so no second pairing starts before the player takes over.
        if (!guard || m_closed)
            return;
        if (m_navigation.createPlayerScreen)
            m_pages.replace(m_navigation.createPlayerScreen());
    });
}

void PairingScreen::fail(const QString& message, const std::optional<RequestFailure>& failure)
{
    if (m_closed)
        return;
    // Must come before the dialog opens: its retry calls pair, which returns at once while busy is
    // set.
    setBusy(false);
    setErrorMessage(message);
    if (m_navigation.showErrorDetails) {
        QPointer<PairingScreen> guard(this);
        // The text is left empty, so the technical details can come only from the failure. Retry
        // goes through the guard because the screen may be gone by then.
        m_navigation.showErrorDetails(*this, kErrorTitle, message, failure, QString(), [guard] {
            if (guard)
                guard->pair();
        });
    }
}

void PairingScreen::fillIn(const QString& code, const QString& pin)
{
    if (m_closed || m_busy)
        return;
    (void)editCode(code, int(code.size()));
    (void)editPin(pin, int(pin.size()));
    if (!m_codeText.isEmpty())
        pair();
}

void PairingScreen::openServerSettings()
{
    if (m_closed || !m_navigation.createServerAddressPage)
        return;
    // Whatever the page answers, this screen stays as it is: its fields keep their text.
    m_pages.push(m_navigation.createServerAddressPage());
}

void PairingScreen::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void PairingScreen::setErrorMessage(const QString& message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}
