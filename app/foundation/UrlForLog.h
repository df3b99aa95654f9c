#pragma once

#include <QString>

// A URL as a log line may show it: without user name and password, query and fragment, which is where
// credentials and signed-URL signatures travel. Text that is no URL comes back unchanged.
[[nodiscard]] QString urlForLog(const QString& url);

// Every "scheme://..." address in `text` through urlForLog.
[[nodiscard]] QString urlsForLog(const QString& text);
