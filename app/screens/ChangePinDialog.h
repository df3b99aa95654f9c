#pragma once

#include "screens/FilteredEdit.h"
#include "ui/Dialog.h"

class PinAttemptLimit;
class SettingsPinStore;

// Replaces the settings PIN after checking the current one. Answers true after a change, false when
// cancelled, nothing when dismissed. A wrong current PIN counts as a wrong PIN at the lock: a panel left
// open must not let anyone find the PIN by trying.
class ChangePinDialog : public Dialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString currentPin READ currentPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPin READ newPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
public:
    enum Field { CurrentPin, NewPin, Confirmation };
    Q_ENUM(Field)

    ChangePinDialog(SettingsPinStore& pins, PinAttemptLimit& attempts, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/ChangePinDialogView.qml"));
    }
    void close() override;
    [[nodiscard]] QString title() const override { return QStringLiteral("تغيير رمز PIN للحماية"); }

    [[nodiscard]] QString currentPin() const { return m_texts[CurrentPin]; }
    [[nodiscard]] QString newPin() const { return m_texts[NewPin]; }
    [[nodiscard]] QString confirmation() const { return m_texts[Confirmation]; }
    [[nodiscard]] bool isSaving() const { return m_saving; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool hasError() const { return !m_errorMessage.isEmpty(); }
    [[nodiscard]] bool isWaiting() const { return m_waiting; }

    [[nodiscard]] Q_INVOKABLE static double cardWidth(double screenWidth);

    Q_INVOKABLE FilteredEdit editField(ChangePinDialog::Field field, const QString& text, int cursor);
    // "حفظ الرمز الجديد".
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel() { reject(); }

signals:
    void fieldsChanged();
    void savingChanged();
    void errorMessageChanged();
    void waitingChanged();

private:
    void setSaving(bool saving);
    void setErrorMessage(const QString& message);
    void followWait();

    SettingsPinStore& m_pins;
    PinAttemptLimit& m_attempts;
    QString m_texts[3];
    bool m_saving = false;
    QString m_errorMessage;
    bool m_waiting = false;
    bool m_closed = false;
};
