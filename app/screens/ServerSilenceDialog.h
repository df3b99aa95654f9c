#pragma once

#include "ui/Dialog.h"

#include <optional>

// Offers the operator of a display whose server stays silent, or no longer knows it, the choice
// between starting over (true) and waiting on (false); a tap outside answers nothing.
class ServerSilenceDialog : public Dialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
public:
    // Shown when the opener gives no message ("إعادة البدء الآن"); the player names the other occasions.
    static inline const QString kDefaultMessage =
        QStringLiteral("لم يتم استلام أي استجابة من الخادم خلال دقيقة كاملة.");

    explicit ServerSilenceDialog(std::optional<QString> message, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/ServerSilenceDialogView.qml"));
    }

    [[nodiscard]] QString message() const { return m_message.value_or(kDefaultMessage); }
    [[nodiscard]] const std::optional<QString>& givenMessage() const { return m_message; }
    [[nodiscard]] QString title() const override;
    [[nodiscard]] static QString explanation();

    // "البدء من جديد".
    Q_INVOKABLE void startOver() { accept(); }
    // "إلغاء / مواصلة الانتظار".
    Q_INVOKABLE void keepWaiting() { reject(); }

private:
    std::optional<QString> m_message;
};
