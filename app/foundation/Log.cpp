#include "foundation/Log.h"

#include "foundation/UrlForLog.h"

#include <QRegularExpression>
#include <QSet>
#include <cstdio>

namespace {

struct LogState {
    QSet<QString> secrets;
    Log::Sink sink;
};

LogState& state()
{
    static LogState s;
    return s;
}

constexpr qsizetype kShortSecretLength = 6;

} // namespace

void Log::write(QStringView tag, const QString& message)
{
    const QString line = redact(QLatin1Char('[') + tag.toString() + QStringLiteral("] ") + message);
    if (state().sink) {
        state().sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void Log::addSecret(const QString& secret)
{
    const QString trimmed = secret.trimmed();
    if (trimmed.size() >= 4)
        state().secrets.insert(trimmed);
}

void Log::forgetSecret(const QString& secret)
{
    state().secrets.remove(secret.trimmed());
}

void Log::setSink(Sink sink)
{
    state().sink = std::move(sink);
}

QString Log::redact(const QString& line)
{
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
