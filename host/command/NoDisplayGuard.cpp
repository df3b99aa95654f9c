#include "command/NoDisplayGuard.h"

#include "command/ExitStatus.h"
#include "foundation/Log.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;
    QString message;
};

struct GuardState {
    QMutex mutex;
    QtMessageHandler previous = nullptr;
    QString platform;
    QList<Held> held;
    bool active = false;
};

GuardState& guard()
{
    static GuardState s;
    return s;
}

void pass(QtMessageHandler previous, QtMsgType type, const QMessageLogContext& context,
          const QString& message)
{
    if (previous)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    GuardState& s = guard();
    QMutexLocker lock(&s.mutex);
    const QByteArray category(context.category ? context.category : "default");
    if (type == QtFatalMsg &&
        message.contains(QStringLiteral("no Qt platform plugin could be initialized"))) {
        QStringList notes;
        for (const Held& held : std::as_const(s.held))
            notes << held.message;
        const QString line = NoDisplayGuard::message(s.platform, notes, qEnvironmentVariable("DISPLAY"),
                                                     qEnvironmentVariable("WAYLAND_DISPLAY"));
        Log::error(u"Main", line);
        // Inside the toolkit's constructor: nothing can be unwound cleanly from here.
        std::_Exit(code(ExitStatus::NoDisplay));
    }
    if (category.startsWith("qt.qpa.")) {
        s.held.append({type, category, message});
        return;
    }
    pass(s.previous, type, context, message);
}

} // namespace

void NoDisplayGuard::install(const QString& platform)
{
    GuardState& s = guard();
    QMutexLocker lock(&s.mutex);
    if (s.active)
        return;
    s.platform = platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platform;
    s.active = true;
    s.previous = qInstallMessageHandler(handle);
}

void NoDisplayGuard::release()
{
    GuardState& s = guard();
    QList<Held> held;
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.active)
            return;
        s.active = false;
        held = std::exchange(s.held, {});
        previous = s.previous;
        qInstallMessageHandler(previous);
    }
    for (const Held& note : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, note.category.constData());
        pass(previous, note.type, context, note.message);
    }
}

QString NoDisplayGuard::message(const QString& platform, const QStringList& notes, const QString& display,
                                const QString& waylandDisplay)
{
    QStringList facts;
    facts << QStringLiteral("platform ") + (platform.isEmpty() ? QStringLiteral("chosen by Qt") : platform);
    facts << QStringLiteral("DISPLAY ") + (display.isEmpty() ? QStringLiteral("unset") : display);
    facts << QStringLiteral("WAYLAND_DISPLAY ") +
                 (waylandDisplay.isEmpty() ? QStringLiteral("unset") : waylandDisplay);
    // Qt's first note names the cause ("could not connect to display :5"); the rest repeat it.
    QString cause = notes.isEmpty() ? QStringLiteral("no platform plug-in could start") : notes.constFirst();
    cause = cause.trimmed();
    return QStringLiteral("No display to open (%1): %2").arg(facts.join(QStringLiteral(", ")), cause);
}
