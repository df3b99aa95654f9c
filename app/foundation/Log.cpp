#include "foundation/Log.h"

#include "foundation/JournalStream.h"
#include "foundation/UrlForLog.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <memory>

namespace {

// A category made at first use and kept for the life of the process: Qt holds on to its name.
struct Category {
    explicit Category(QByteArray categoryName)
        : name(std::move(categoryName))
        , category(name.constData(), QtInfoMsg)
    {
    }
    QByteArray name;
    QLoggingCategory category;
};

struct LogState {
    // Lines come from Qt's threads too (their messages are routed here).
    QRecursiveMutex mutex;
    QSet<QString> secrets;
    Log::Sink sink;
    Log::LevelSink levelSink;
    QHash<QByteArray, std::shared_ptr<Category>> categories;
};

LogState& state()
{
    static LogState s;
    return s;
}

constexpr qsizetype kShortSecretLength = 6;

const QLoggingCategory& categoryNamed(const QByteArray& name)
{
    LogState& s = state();
    std::shared_ptr<Category>& entry = s.categories[name];
    if (!entry)
        entry = std::make_shared<Category>(name);
    return entry->category;
}

bool enabledIn(const QLoggingCategory& category, Log::Level level)
{
    switch (level) {
    case Log::Level::Error:
        return category.isCriticalEnabled();
    case Log::Level::Warning:
        return category.isWarningEnabled();
    case Log::Level::Info:
        return category.isInfoEnabled();
    case Log::Level::Debug:
        return category.isDebugEnabled();
    }
    return true;
}

void emitLine(Log::Level level, QStringView tag, const QString& message)
{
    LogState& s = state();
    const QString line = Log::redact(QLatin1Char('[') + tag.toString() + QStringLiteral("] ") + message);
    if (s.levelSink) {
        s.levelSink(level, line);
        return;
    }
    if (s.sink) {
        s.sink(line);
        return;
    }
    const QByteArray bytes = Log::streamText(level, line, JournalStream::isStandardError());
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QByteArray Log::categoryName(QStringView tag)
{
    QByteArray name = QByteArrayLiteral("velquor.");
    for (const QChar c : tag) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'.' || c == u'_' || c == u'-';
        name += plain ? char(c.unicode()) : '-';
    }
    return name;
}

void Log::atLevel(Level level, QStringView tag, const QString& message)
{
    const QMutexLocker lock(&state().mutex);
    if (!enabledIn(categoryNamed(categoryName(tag)), level))
        return;
    emitLine(level, tag, message);
}

void Log::fromCategory(Level level, const char* category, QStringView tag, const QString& message)
{
    const QMutexLocker lock(&state().mutex);
    if (category && !enabledIn(categoryNamed(QByteArray(category)), level))
        return;
    emitLine(level, tag, message);
}

void Log::write(QStringView tag, const QString& message)
{
    atLevel(Level::Info, tag, message);
}

void Log::warning(QStringView tag, const QString& message)
{
    atLevel(Level::Warning, tag, message);
}

void Log::error(QStringView tag, const QString& message)
{
    atLevel(Level::Error, tag, message);
}

void Log::debug(QStringView tag, const QString& message)
{
    atLevel(Level::Debug, tag, message);
}

int Log::journalPriority(Level level)
{
    switch (level) {
    case Level::Error:
        return 3; // LOG_ERR
    case Level::Warning:
        return 4; // LOG_WARNING
    case Level::Info:
        return 6; // LOG_INFO
    case Level::Debug:
        return 7; // LOG_DEBUG
    }
    return 6;
}

QByteArray Log::streamText(Level level, const QString& line, bool journal)
{
    const QByteArray text = line.toUtf8();
    if (!journal)
        return text + '\n';
    // The journal reads a priority per line: a message of several lines keeps it on each.
    const QByteArray prefix = '<' + QByteArray::number(journalPriority(level)) + '>';
    QByteArray out;
    for (const QByteArray& part : text.split('\n'))
        out += prefix + part + '\n';
    return out;
}

void Log::addSecret(const QString& secret)
{
    const QString trimmed = secret.trimmed();
    const QMutexLocker lock(&state().mutex);
    if (trimmed.size() >= 4)
        state().secrets.insert(trimmed);
}

void Log::forgetSecret(const QString& secret)
{
    const QMutexLocker lock(&state().mutex);
    state().secrets.remove(secret.trimmed());
}

void Log::setSink(Sink sink)
{
    const QMutexLocker lock(&state().mutex);
    state().sink = std::move(sink);
}

void Log::setLevelSink(LevelSink sink)
{
    const QMutexLocker lock(&state().mutex);
    state().levelSink = std::move(sink);
}

QString Log::redact(const QString& line)
{
    const QMutexLocker lock(&state().mutex);
    // Media addresses may carry a password or a signed query; the line keeps only where they point.
    QString result = urlsForLog(line);
    for (const QString& secret : std::as_const(state().secrets)) {
        if (secret.size() > kShortSecretLength) {
            result.replace(secret, QStringLiteral("***"));
            continue;
        }
        // A short secret such as a PIN is masked only as a whole word, so numbers that merely contain
        // its digits (a port, a byte count) stay readable.
        const QRegularExpression word(QStringLiteral("(?<![0-9A-Za-z])") +
                                      QRegularExpression::escape(secret) + QStringLiteral("(?![0-9A-Za-z])"));
        result.replace(word, QStringLiteral("***"));
    }
    return result;
}
