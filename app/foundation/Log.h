#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// Console log lines: "[Tag] message", no levels. Known secrets (the device token, the settings PIN) are
// masked in every line, whoever wrote it, so a careless message cannot leak them; addresses in a line
// lose their user name, password and query (urlsForLog) for the same reason.
class Log {
public:
    using Sink = std::function<void(const QString& line)>;

    static void write(QStringView tag, const QString& message);

    // Registers a secret to mask from now on. Empty or very short values are ignored, so "0" in an
    // unrelated number is not starred; PINs are masked only where they stand alone.
    static void addSecret(const QString& secret);
    static void forgetSecret(const QString& secret);

    // Replaces the console (tests capture lines this way); pass an empty sink to restore it.
    static void setSink(Sink sink);

    [[nodiscard]] static QString redact(const QString& line);
};
