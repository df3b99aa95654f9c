#pragma once

#include <QString>
#include <QStringList>

// Without a display Qt's platform plug-in cannot start, and Qt aborts with a page of advice
// ("Reinstalling the application may fix this problem"). While the application object is being made,
// this guard turns that into one line saying what is missing and exit status 3; Qt's own notes about the
// plug-in are kept back until then and let through if the plug-in starts after all.
class NoDisplayGuard {
public:
    // Before the application object; `platform` is "-platform NAME" when given.
    static void install(const QString& platform);
    // Once the application object stands.
    static void release();

    // The line ("[Main]", an error) for a display that could not be opened, from Qt's notes (e.g. "could not
    // connect to display :5") and what the environment names.
    [[nodiscard]] static QString message(const QString& platform, const QStringList& notes,
                                         const QString& display, const QString& waylandDisplay);
};
