/*
 * Asks the PIN store about the entered PIN and accepts the dialog only when it matches. unlock
 * checks the length first, then waits for the store's callback, which either closes the dialog or
 * prepares it for another try. A second attempt is barred while a check runs.
 */
#include "screens/PinLockDialog.h"

#include "screens/InputFilter.h"
#include "state/SettingsPinStore.h"

#include <algorithm>

PinLockDialog::PinLockDialog(SettingsPinStore& pins, QObject* parent)
    : Dialog(parent)
    , m_pins(pins)
{
}

void PinLockDialog::close()
{
    m_closed = true;
}

double PinLockDialog::cardWidth(double screenWidth)
{
    // A width of 400 gives 340; 320 would give 272 and is raised to 300.
    return std::clamp(screenWidth * 0.85, 300.0, 420.0);
}

FilteredEdit PinLockDialog::editPin(const QString& text, int cursor)
{
    const FilteredEdit edit = InputFilter::pin().apply(m_pinText, text, cursor);
    setPinText(edit.text);
    return edit;
}

void PinLockDialog::unlock()
{
    if (m_checking || m_closed)
        return;
    const QString entered = m_pinText.trimmed();
    if (entered.size() != 4) {
        setErrorMessage(QStringLiteral("يرجى إدخال 4 أرقام كاملة"));
        return;
    }
    setChecking(true);
    setErrorMessage({});
    m_pins.verifyPin(entered, this, [this](bool correct) {
        // An answer that comes after closing is dropped, even a correct one.
        if (m_closed)
            return;
        if (correct) {
            accept();
            return;
        }
        // Left set when the PIN is right, but here unlock has to work again.
        setChecking(false);
        setErrorMessage(QStringLiteral("رمز PIN غير صحيح، حاول مرة أخرى"));
        // Emptying the field leaves the error message in place, so the reason stays readable while
        // the PIN is retyped.
        setPinText({});
        emit fieldFocusRequested();
    });
}

void PinLockDialog::setPinText(const QString& text)
{
    if (text == m_pinText)
        return;
    m_pinText = text;
    emit pinTextChanged();
}

void PinLockDialog::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void PinLockDialog::setErrorMessage(const QString& message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}
