#include "kiosk/WindowDescription.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

constexpr int kMaxPointerHideMs = 3600 * 1000;

std::optional<WindowDescription::Style> styleNamed(const QString& name)
{
    using Style = WindowDescription::Style;
    for (Style style : {Style::FullScreen, Style::Framed, Style::Frameless}) {
        if (WindowDescription::nameOf(style) == name)
            return style;
    }
    return std::nullopt;
}

} // namespace

QString WindowDescription::nameOf(Style style)
{
    switch (style) {
    case Style::Framed:
        return QStringLiteral("framed");
    case Style::Frameless:
        return QStringLiteral("frameless");
    case Style::FullScreen:
        break;
    }
    return QStringLiteral("fullscreen");
}

QStringList WindowDescription::candidatePaths(const QString& executableDirectory)
{
    const QDir dir(executableDirectory);
    return {dir.filePath(kFileName),
            QDir::cleanPath(dir.filePath(QStringLiteral("../share/velquor/") + kFileName))};
}

WindowDescription WindowDescription::find(const QString& executableDirectory)
{
    for (const QString& path : candidatePaths(executableDirectory)) {
        if (QFile::exists(path))
            return fromFile(path);
    }
    WindowDescription defaults;
    defaults.m_problem = QStringLiteral("no %1 beside the executable").arg(kFileName);
    return defaults;
}

WindowDescription WindowDescription::fromFile(const QString& path)
{
    QFile file(path);
    WindowDescription description;
    if (!file.open(QIODevice::ReadOnly)) {
        description.m_problem = file.errorString();
    } else {
        // A description file is a few hundred bytes; anything far bigger is not one.
        description = fromJson(file.read(64 * 1024));
    }
    description.m_source = path;
    return description;
}

WindowDescription WindowDescription::fromJson(const QByteArray& json)
{
    WindowDescription description;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject()) {
        description.m_problem =
            error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        return description;
    }
    const QJsonObject root = document.object();
    QStringList problems;

    const QJsonObject frame = root.value(u"frame").toObject();
    if (!frame.isEmpty()) {
        const int width = frame.value(u"width").toInt(0);
        const int height = frame.value(u"height").toInt(0);
        if (width > 0 && height > 0)
            description.m_frame =
                QRect(frame.value(u"x").toInt(0), frame.value(u"y").toInt(0), width, height);
        else
            problems << QStringLiteral("frame without a positive width and height");
    }
    if (root.contains(u"style")) {
        if (const auto style = styleNamed(root.value(u"style").toString()))
            description.m_style = *style;
        else
            problems << QStringLiteral("unknown style");
    }
    if (root.contains(u"hide_pointer_after_ms")) {
        const int ms = root.value(u"hide_pointer_after_ms").toInt(-1);
        if (ms >= 0 && ms <= kMaxPointerHideMs)
            description.m_pointerHideMs = ms;
        else
            problems << QStringLiteral("hide_pointer_after_ms out of range");
    }
    description.m_problem = problems.join(QStringLiteral("; "));
    return description;
}
