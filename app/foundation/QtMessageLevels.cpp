#include "foundation/QtMessageLevels.h"

#include <QList>
#include <QMutex>

namespace {

struct Rule {
    QByteArray category;
    QString text;
    Log::Level level;
};

struct Rules {
    QMutex mutex;
    QList<Rule> list = {
        // The web engine's start-up settings dump (GL type, surface, Chromium's switches).
        {QByteArrayLiteral("qt.webenginecontext"), QString(), Log::Level::Debug},
        // Qt 6.4's web engine module registers three value types QML cannot use; harmless, at every start.
        {QByteArray(), QStringLiteral(" is neither a QObject, nor default- and copy-constructible"),
         Log::Level::Debug},
    };
};

Rules& rules()
{
    static Rules r;
    return r;
}

} // namespace

Log::Level QtMessageLevels::levelOfType(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return Log::Level::Debug;
    case QtInfoMsg:
        return Log::Level::Info;
    case QtWarningMsg:
        return Log::Level::Warning;
    case QtCriticalMsg:
    case QtFatalMsg:
        return Log::Level::Error;
    }
    return Log::Level::Info;
}

Log::Level QtMessageLevels::levelOf(QtMsgType type, const char* category, const QString& message)
{
    const QByteArray name(category ? category : "default");
    Rules& r = rules();
    const QMutexLocker lock(&r.mutex);
    for (const Rule& rule : std::as_const(r.list)) {
        if (!rule.category.isEmpty() && rule.category != name)
            continue;
        if (!rule.text.isEmpty() && !message.contains(rule.text))
            continue;
        return rule.level;
    }
    return levelOfType(type);
}

void QtMessageLevels::setLevel(const QByteArray& category, const QString& text, Log::Level level)
{
    Rules& r = rules();
    const QMutexLocker lock(&r.mutex);
    r.list.append({category, text, level});
}
