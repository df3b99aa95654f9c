#include "DebianControlFields.h"

QStringList DebianControlFields::dpkgDebArguments(const QString& path)
{
    return {QStringLiteral("--field"), QStringLiteral("--"),      path,
            QStringLiteral("Package"), QStringLiteral("Version"), QStringLiteral("Architecture")};
}

std::optional<DebianControlFields> DebianControlFields::fromDpkgDebOutput(const QByteArray& output)
{
    DebianControlFields fields;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
        if (name == "Package")
            fields.package = value;
        else if (name == "Version")
            fields.version = value;
        else if (name == "Architecture")
            fields.architecture = value;
    }
    if (fields.package.isEmpty() || fields.version.isEmpty() || fields.architecture.isEmpty())
        return std::nullopt;
    return fields;
}
