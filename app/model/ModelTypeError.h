#pragma once

#include <QString>
#include <stdexcept>

// Raised when a strictly typed member of server JSON has the wrong JSON type. The whole record is then
// unusable: the caller keeps what it had (the previous configuration) or skips the item.
class ModelTypeError : public std::runtime_error {
public:
    // memberPath names the offending member as written in the JSON, e.g. "clock.enabled".
    ModelTypeError(const QString& memberPath, const QString& expected);

    [[nodiscard]] const QString& memberPath() const { return m_memberPath; }

private:
    QString m_memberPath;
};
