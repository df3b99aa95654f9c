#pragma once

#include "foundation/Log.h"

#include <QList>
#include <QStringList>
#include <optional>

// Collects log lines, with their levels, for the lifetime of the object instead of printing them.
class LogCapture {
public:
    LogCapture()
    {
        Log::setLevelSink([this](Log::Level level, const QString& line) {
            m_lines.append(line);
            m_levels.append(level);
        });
    }
    ~LogCapture() { Log::setLevelSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const QStringList& lines() const { return m_lines; }
    [[nodiscard]] const QList<Log::Level>& levels() const { return m_levels; }
    [[nodiscard]] QStringList linesContaining(const QString& text) const { return m_lines.filter(text); }
    [[nodiscard]] bool anyContains(const QString& text) const { return !linesContaining(text).isEmpty(); }
    // The level of the first line containing `text`, or nothing.
    [[nodiscard]] std::optional<Log::Level> levelOf(const QString& text) const
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].contains(text))
                return m_levels[i];
        }
        return std::nullopt;
    }
    void clear()
    {
        m_lines.clear();
        m_levels.clear();
    }

private:
    QStringList m_lines;
    QList<Log::Level> m_levels;
};
