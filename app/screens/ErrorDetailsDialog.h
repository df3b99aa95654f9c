#pragma once

#include "screens/ErrorDetails.h"
#include "ui/Dialog.h"

#include <QString>
#include <functional>

class AppSnackBar;
class PageStack;

// Explains a failure to the technician at the display: a title, an Arabic message and, on demand, the
// technical details, which can be copied for support. Offers "retry" when the caller can try again.
class ErrorDetailsDialog : public Dialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened with showErrorDetailsDialog")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString detailsText READ detailsText CONSTANT)
    Q_PROPERTY(bool hasRetry READ hasRetry CONSTANT)
    Q_PROPERTY(bool expanded READ isExpanded NOTIFY expandedChanged)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY expandedChanged)
public:
    static constexpr int kCopiedMessageMs = 2000;

    ErrorDetailsDialog(AppSnackBar& snackBar, QString title, QString message, ErrorDetails details,
                       std::function<void()> retry, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/ErrorDetailsDialogView.qml"));
    }

    [[nodiscard]] QString title() const override { return m_title; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] QString detailsText() const { return m_details.technicalText(); }
    [[nodiscard]] bool hasRetry() const { return static_cast<bool>(m_retry); }
    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    [[nodiscard]] QString toggleText() const;
    // What "copy" puts on the clipboard.
    [[nodiscard]] QString clipboardText() const;

    Q_INVOKABLE void toggleExpanded();
    Q_INVOKABLE void copyDetails();
    // Closes the dialog first, then runs the retry action.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void closeDialog() { reject(); }

    // True while a dialog opened with showErrorDetailsDialog is shown; the global error handlers open no
    // second one meanwhile.
    [[nodiscard]] static bool isErrorDialogOpen();

signals:
    void expandedChanged();

private:
    friend bool showErrorDetailsDialog(PageStack&, AppSnackBar&, const Screen&, const ErrorDetails&,
                                       const QString&, std::function<void()>, const QString&,
                                       std::function<void()>);
    static void setErrorDialogOpen(bool open);

    AppSnackBar& m_snackBar;
    QString m_title;
    QString m_message;
    ErrorDetails m_details;
    std::function<void()> m_retry;
    bool m_expanded = false;
};

// Opens the error details dialog over `over` and sets the error dialog flag until it closes, by
// whatever means; `closed` runs then. Returns false, with the flag left as it was, when `over` is no
// longer on the page stack.
bool showErrorDetailsDialog(PageStack& pages, AppSnackBar& snackBar, const Screen& over,
                            const ErrorDetails& details, const QString& message, std::function<void()> retry,
                            const QString& title, std::function<void()> closed = {});
