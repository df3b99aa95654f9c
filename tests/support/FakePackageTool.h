#pragma once

#include "platform/PackageTool.h"

#include <QHash>
#include <QStringList>

// Package files described by hand: a path maps to the control fields it would show. Versions compare
// by the build number after their last '-', then as text, which is enough for the versions of tests.
class FakePackageTool : public PackageTool {
public:
    [[nodiscard]] std::optional<Fields> readFields(const QString& path) const override
    {
        ++readCount;
        return fields.contains(path) ? std::optional(fields.value(path)) : std::nullopt;
    }
    [[nodiscard]] QString machineArchitecture() const override { return architecture; }
    [[nodiscard]] std::optional<int> compareVersions(const QString& a, const QString& b) const override
    {
        if (a.isEmpty() || b.isEmpty() || !a.front().isDigit() || !b.front().isDigit())
            return std::nullopt;
        const auto build = [](const QString& v) { return v.section(u'-', -1).toLongLong(); };
        if (build(a) != build(b))
            return build(a) < build(b) ? -1 : 1;
        return QString::compare(a, b) < 0 ? -1 : (a == b ? 0 : 1);
    }

    // What each package file says of itself; any other path is not a package.
    QHash<QString, Fields> fields;
    QString architecture = QStringLiteral("amd64");
    mutable int readCount = 0;
};
