/*
 * Checks the folders once, at construction, logs each problem and keeps the list for the dialog
 * text, so a folder repaired afterwards is still reported until a new object is made.
 */
#include "shell/StorageWarning.h"

#include "foundation/Log.h"
#include "screens/ErrorDetailsDialog.h"
#include "ui/PageStack.h"

#include <QStringList>

StorageWarning::StorageWarning(const StorageLocations& locations)
    : m_problems(StorageCheck::check(locations))
{
    for (const StorageCheck::Problem& problem : std::as_const(m_problems))
        Log::error(u"Storage", QStringLiteral("%1 cannot be written (%2): nothing is kept for offline play")
                                   .arg(problem.folder, problem.error));
}

QString StorageWarning::details() const
{
    QStringList lines;
    for (const StorageCheck::Problem& problem : m_problems)
        lines << problem.folder + QStringLiteral(": ") + problem.error;
    return lines.join(u'\n');
}

void StorageWarning::showOnce(PageStack& pages, AppSnackBar& snackBar)
{
    if (m_shown || !hasProblems())
        return;
    const Screen* over = pages.currentScreen();
    // Returning here leaves `m_shown` false, so a later call can still open the dialog; a false
    // result from the call below does the same.
    if (!over || ErrorDetailsDialog::isErrorDialogOpen())
        return;
    m_shown = showErrorDetailsDialog(pages, snackBar, *over, ErrorDetails(details()), kMessage, {}, kTitle);
}
