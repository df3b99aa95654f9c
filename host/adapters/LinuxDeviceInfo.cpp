#include "adapters/LinuxDeviceInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Firmware of cheap boards ships these instead of a real vendor or product name.
bool isPlaceholder(const QString& value) {
    static const QStringList placeholders{
        QStringLiteral("To Be Filled By O.E.M."),
        QStringLiteral("To be filled by O.E.M."),
        QStringLiteral("Default string"),
        QStringLiteral("System manufacturer"),
        QStringLiteral("System Product Name"),
        QStringLiteral("Not Specified"),
        QStringLiteral("None"),
        QStringLiteral("OEM"),
    };
    return placeholders.contains(value, Qt::CaseInsensitive);
}

QString unquoted(const QString& raw) {
    if (raw.size() >= 2 && raw.front() == u'\'' && raw.back() == u'\'')
        return raw.mid(1, raw.size() - 2);
    if (raw.size() >= 2 && raw.front() == u'"' && raw.back() == u'"') {
        QString result;
        const QString inner = raw.mid(1, raw.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == u'\\' && i + 1 < inner.size())
                ++i;
            result.append(inner.at(i));
        }
        return result;
    }
    return raw;
}

} // namespace

LinuxDeviceInfo::LinuxDeviceInfo(QString rootDirectory)
    : m_root(std::move(rootDirectory)) {}

std::optional<DeviceInfoSource::Record> LinuxDeviceInfo::read() const {
    Record record;
    record.hardwareId = machineId();
    record.brand = dmiField(QStringLiteral("sys_vendor"));
    record.model = dmiField(QStringLiteral("product_name"));

    // The os-release rules: /etc first, /usr/lib when /etc has none.
    QFile osRelease(QDir(m_root).filePath(QStringLiteral("etc/os-release")));
    if (!osRelease.exists())
        osRelease.setFileName(QDir(m_root).filePath(QStringLiteral("usr/lib/os-release")));
    if (osRelease.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QHash<QString, QString> fields = parseOsRelease(QString::fromUtf8(osRelease.readAll()));
        // os-release says a missing NAME means "Linux"; rolling releases (Arch, Debian testing) have no
        // VERSION but a codename or build id.
        record.osName = fields.value(QStringLiteral("NAME"), fields.value(QStringLiteral("PRETTY_NAME")));
        if (record.osName.isEmpty())
            record.osName = QStringLiteral("Linux");
        for (const QString& key : {QStringLiteral("VERSION"), QStringLiteral("VERSION_ID"),
                                   QStringLiteral("VERSION_CODENAME"), QStringLiteral("BUILD_ID")}) {
            record.osRelease = fields.value(key);
            if (!record.osRelease.isEmpty())
                break;
        }
    }

    if (record.hardwareId.isEmpty() && record.brand.isEmpty() && record.model.isEmpty() &&
        record.osName.isEmpty())
        return std::nullopt;
    return record;
}

QHash<QString, QString> LinuxDeviceInfo::parseOsRelease(const QString& text) {
    static const QRegularExpression assignment(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)=(.*)$"));
    QHash<QString, QString> fields;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'#'))
            continue;
        const QRegularExpressionMatch match = assignment.match(trimmed);
        if (match.hasMatch())
            fields.insert(match.captured(1), unquoted(match.captured(2).trimmed()).trimmed());
    }
    return fields;
}

QString LinuxDeviceInfo::firstLineOf(const QString& relativePath) const {
    QFile file(QDir(m_root).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString LinuxDeviceInfo::machineId() const {
    // Older systems keep the id only where D-Bus put it. A first boot may still say "uninitialized".
    static const QRegularExpression valid(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const QString& path :
         {QStringLiteral("etc/machine-id"), QStringLiteral("var/lib/dbus/machine-id")}) {
        const QString id = firstLineOf(path);
        if (valid.match(id).hasMatch())
            return id.toLower();
    }
    return {};
}

QString LinuxDeviceInfo::dmiField(const QString& name) const {
    const QString value = firstLineOf(QStringLiteral("sys/class/dmi/id/") + name);
    return isPlaceholder(value) ? QString() : value;
}
