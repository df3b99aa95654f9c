#pragma once

#include "foundation/Log.h"

#include <QStringList>

// Collects log lines for the lifetime of the object instead of printing them.
class LogCapture {
public:
    LogCapture()
    {
        Log::setSink([this](const QString& line) { m_lines.append(line); });
    }
    ~LogCapture() { Log::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const QStringList& lines() const { return m_lines; }
    [[nodiscard]] QStringList linesContaining(const QString& text) const { return m_lines.filter(text); }
    [[nodiscard]] bool anyContains(const QString& text) const { return !linesContaining(text).isEmpty(); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};
