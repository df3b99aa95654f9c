#pragma once

#include "screens/FilteredEdit.h"
#include "screens/PinEntryDialog.h"

class SettingsPinStore;

// Asks for the settings PIN before the settings panel opens. Answers true for the right PIN, false when
// cancelled, nothing when dismissed by a tap outside. After too many wrong PINs it takes none until the
// wait is over, and says how long that is.
class PinLockDialog : public PinEntryDialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString pinText READ pinText NOTIFY pinTextChanged)
    Q_PROPERTY(bool checking READ isChecking NOTIFY checkingChanged)
public:
    PinLockDialog(SettingsPinStore& pins, PinAttemptLimit& attempts, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/PinLockDialogView.qml"));
    }
    [[nodiscard]] QString title() const override { return QStringLiteral("قفل حماية الإعدادات"); }

    [[nodiscard]] QString pinText() const { return m_pinText; }
    [[nodiscard]] bool isChecking() const { return m_checking; }

    // The card's width for a screen of `screenWidth`.
    [[nodiscard]] Q_INVOKABLE static double cardWidth(double screenWidth);

    // The field's text after an edit, filtered; the field shows what this returns.
    Q_INVOKABLE FilteredEdit editPin(const QString& text, int cursor);
    // The "فتح الإعدادات" button and Enter in the field.
    Q_INVOKABLE void unlock();
    // "إلغاء" and the × button.
    Q_INVOKABLE void cancel() { reject(); }

signals:
    void pinTextChanged();
    void checkingChanged();
    // The field should take the keyboard focus (after a wrong PIN).
    void fieldFocusRequested();

private:
    void setPinText(const QString& text);
    void setChecking(bool checking);
    void waitEnded() override { emit fieldFocusRequested(); }

    SettingsPinStore& m_pins;
    QString m_pinText;
    bool m_checking = false;
};
