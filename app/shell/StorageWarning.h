#pragma once

#include "cache/StorageCheck.h"

#include <QList>
#include <QString>

class AppSnackBar;
class PageStack;

// A display whose folders cannot be written (a read-only volume, a folder of another owner) still
// plays from the network, but keeps nothing for offline play. The technician hears of it once: an error
// line at start and the error details dialog over the first screen; the settings panel's storage facts
// say it for as long as it lasts.
class StorageWarning {
public:
    static inline const QString kTitle = QStringLiteral("تعذرت الكتابة في ذاكرة التخزين");
    static inline const QString kMessage = QStringLiteral(
        "لا يستطيع المشغل حفظ الملفات على هذا الجهاز، لذلك لن يستمر العرض عند انقطاع الشبكة. تحقق من أن "
        "القرص غير مركّب للقراءة فقط ومن ملكية مجلدات المشغل.");

    // Looks at the folders now and logs each one that cannot be written.
    explicit StorageWarning(const StorageLocations& locations);

    [[nodiscard]] bool hasProblems() const { return !m_problems.isEmpty(); }
    // One line per folder: "<folder>: <error>".
    [[nodiscard]] QString details() const;

    // Opens the dialog over the current screen, the first time only.
    void showOnce(PageStack& pages, AppSnackBar& snackBar);

private:
    QList<StorageCheck::Problem> m_problems;
    bool m_shown = false;
};
