#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>

// Console log lines: "[Tag] message", each at a level. Known secrets (the device token, the settings
// PIN) are masked in every line, whoever wrote it, so a careless message cannot leak them; addresses in
// a line lose their user name, password and query (urlsForLog) for the same reason.
//
// Every tag is a Qt logging category, "velquor." followed by the tag with its blanks as "-" (see
// categoryName), so the usual rules switch a component's lines:
// QT_LOGGING_RULES="velquor.Pairing.debug=true". Debug lines are off by default, the other levels on. Under
// systemd the lines carry the journal's priority ("<3>" and so on, see JournalStream); on a terminal they
// read as they always did.
class Log {
public:
    enum class Level { Error, Warning, Info, Debug };

    using Sink = std::function<void(const QString& line)>;
    using LevelSink = std::function<void(Level level, const QString& line)>;

    // Info: what an operator follows (paired, configuration applied, item shown, ...).
    static void write(QStringView tag, const QString& message);
    // The player goes on, but something an operator should fix or know about happened.
    static void warning(QStringView tag, const QString& message);
    // A function of the player is lost (no cache, no stored configuration, ...).
    static void error(QStringView tag, const QString& message);
    // Detail for whoever chases a fault; written only when the tag's category enables debug.
    static void debug(QStringView tag, const QString& message);
    static void atLevel(Level level, QStringView tag, const QString& message);

    // A line that comes from a Qt logging category of its own (Qt's messages): Qt already filtered it by
    // that category; a line moved to another level here is filtered again by the same category's rules.
    static void fromCategory(Level level, const char* category, QStringView tag, const QString& message);

    [[nodiscard]] static QByteArray categoryName(QStringView tag);
    // The syslog priority the journal files a line of that level under (3, 4, 6, 7).
    [[nodiscard]] static int journalPriority(Level level);
    // What goes to the stream: the line as it is, or for the journal every line of it behind its priority.
    [[nodiscard]] static QByteArray streamText(Level level, const QString& line, bool journal);

    // Registers a secret to mask from now on. Empty or very short values are ignored, so "0" in an
    // unrelated number is not starred; PINs are masked only where they stand alone.
    static void addSecret(const QString& secret);
    static void forgetSecret(const QString& secret);

    // Replaces the console (tests capture lines this way); pass an empty sink to restore it.
    static void setSink(Sink sink);
    static void setLevelSink(LevelSink sink);

    [[nodiscard]] static QString redact(const QString& line);
};
