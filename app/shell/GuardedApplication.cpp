#include "shell/GuardedApplication.h"

#include "foundation/Log.h"
#include "shell/CaughtError.h"
#include "shell/ErrorContainment.h"

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QGuiApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        const CaughtError error = CaughtError::fromException(std::current_exception());
        if (ErrorContainment* containment = ErrorContainment::instance())
            containment->handleUncaughtError(error);
        else
            Log::error(u"SystemError", error.text);
        return true;
    }
}
