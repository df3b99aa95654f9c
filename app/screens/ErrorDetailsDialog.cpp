/*
 * Builds the error details dialog's texts, handles its buttons and opens it over a screen.
 * showErrorDetailsDialog raises a flag shared by the whole process before it creates the dialog,
 * and the callback it hands to the page stack lowers the flag at closing. Copying takes the whole
 * text whether the details are expanded or not.
 */
#include "screens/ErrorDetailsDialog.h"

#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Written only through the private setter, which showErrorDetailsDialog reaches as a friend.
bool s_errorDialogOpen = false;

} // namespace

ErrorDetailsDialog::ErrorDetailsDialog(AppSnackBar& snackBar, QString title, QString message,
                                       ErrorDetails details, std::function<void()> retry, QObject* parent)
    : Dialog(parent)
    , m_snackBar(snackBar)
    , m_title(std::move(title))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_retry(std::move(retry))
{
}

QString ErrorDetailsDialog::toggleText() const
{
    return m_expanded ? QStringLiteral("إخفاء التفاصيل الفنية") : QStringLiteral("عرض التفاصيل الفنية للخطأ");
}

QString ErrorDetailsDialog::clipboardText() const
{
    return m_title + u'\n' + m_message + QStringLiteral("\n\nالتفاصيل الفنية:\n") + detailsText();
}

void ErrorDetailsDialog::toggleExpanded()
{
    m_expanded = !m_expanded;
    // The label returned by toggleText notifies through this signal too, so it changes together
    // with the state.
    emit expandedChanged();
}

void ErrorDetailsDialog::copyDetails()
{
    // A clipboard that cannot be written is not reported.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(clipboardText());
    showAppSnackBar(m_snackBar, this, QStringLiteral("تم نسخ تفاصيل الخطأ للحافظة"), AppSnackBarType::Info,
                    kCopiedMessageMs);
}

void ErrorDetailsDialog::retry()
{
    // Closing releases the dialog, so the action is taken out first.
    const std::function<void()> action = m_retry;
    accept();
    if (action)
        action();
}

bool ErrorDetailsDialog::isErrorDialogOpen()
{
    return s_errorDialogOpen;
}

void ErrorDetailsDialog::setErrorDialogOpen(bool open)
{
    s_errorDialogOpen = open;
}

bool showErrorDetailsDialog(PageStack& pages, AppSnackBar& snackBar, const Screen& over,
                            const ErrorDetails& details, const QString& message, std::function<void()> retry,
                            const QString& title, std::function<void()> closed)
{
    // A refusal runs neither `retry` nor `closed`.
    if (!pages.contains(&over))
        return false;
    ErrorDetailsDialog::setErrorDialogOpen(true);
    try {
        auto* dialog = new ErrorDetailsDialog(snackBar, title, message, details, std::move(retry));
        // Cleared when this dialog closes, even if another one opened meanwhile is still shown.
        pages.openDialog(dialog, [closed = std::move(closed)](DialogResult::Value) {
            // Lowered before `closed` runs, so an error dialog opened from `closed` keeps its own
            // raised flag.
            ErrorDetailsDialog::setErrorDialogOpen(false);
            if (closed)
                closed();
        });
    } catch (...) {
        // A dialog that failed to open will not report a closing, so without this the flag would
        // stay raised.
        ErrorDetailsDialog::setErrorDialogOpen(false);
        throw;
    }
    return true;
}
