#include "IncludeLayers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}
} // namespace

IncludeLayers::IncludeLayers(QList<Layer> layers)
    : m_layers(std::move(layers))
{
}

IncludeLayers IncludeLayers::application()
{
    return IncludeLayers({
        {QStringLiteral("foundation"),
         {{QStringLiteral("foundation")}, {QStringLiteral("platform")}, {QStringLiteral("model")}}},
        {QStringLiteral("services"),
         {{QStringLiteral("state")},
          {QStringLiteral("cache"), QStringLiteral("server")},
          {QStringLiteral("update")}}},
        {QStringLiteral("ui kit"), {{QStringLiteral("ui")}}},
        {QStringLiteral("media"),
         {{QStringLiteral("media/image"), QStringLiteral("media/video"), QStringLiteral("media/web")}}},
        {QStringLiteral("item views"),
         {{QStringLiteral("items")}, {QStringLiteral("items/announcement"), QStringLiteral("items/zones")}}},
        {QStringLiteral("player and operator screens"),
         {{QStringLiteral("player"), QStringLiteral("screens")}}},
        {QStringLiteral("shell"), {{QStringLiteral("shell")}}},
    });
}

IncludeLayers::Place IncludeLayers::placeOf(const QString& folder) const
{
    for (int layer = 0; layer < m_layers.size(); ++layer) {
        const QList<QStringList>& steps = m_layers[layer].steps;
        for (int step = 0; step < steps.size(); ++step) {
            if (steps[step].contains(folder))
                return {layer, step};
        }
    }
    return {};
}

void IncludeLayers::scan(const QString& appRoot)
{
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    const QDir root(appRoot);
    QStringList files;
    QDirIterator it(appRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort();

    for (const QString& file : files) {
        const QString folder = folderOf(file);
        if (placeOf(folder).layer < 0) {
            m_unplaced << file;
            continue;
        }
        QFile source(root.filePath(file));
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&source);
        int lineNumber = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QRegularExpressionMatch match = includeLine.match(line);
            if (!match.hasMatch())
                continue;
            const QString target = match.captured(1);
            // Headers named by file only (generated ones, moc output) are not part of the graph.
            if (!target.contains(u'/') || !QFileInfo::exists(root.filePath(target)))
                continue;
            check({file, lineNumber, target}, folder);
        }
    }
}

void IncludeLayers::check(const Include& include, const QString& fromFolder)
{
    const QString toFolder = folderOf(include.target);
    const Place from = placeOf(fromFolder);
    const Place to = placeOf(toFolder);
    if (to.layer < 0) {
        m_violations << include;
        return;
    }
    ++m_counts[{m_layers[from.layer].name, m_layers[to.layer].name}];
    if (fromFolder == toFolder || to.layer < from.layer)
        return;
    if (to.layer == from.layer && to.step < from.step)
        return;
    m_violations << include;
}

QString IncludeLayers::report() const
{
    QString text;
    QTextStream out(&text);
    out << "Layers, lowest first:\n";
    for (int layer = 0; layer < m_layers.size(); ++layer) {
        QStringList steps;
        for (const QStringList& step : m_layers[layer].steps)
            steps << step.join(QStringLiteral(" | "));
        out << "  " << layer + 1 << ". " << m_layers[layer].name << ": " << steps.join(QStringLiteral(" -> "))
            << "\n";
    }
    out << "Includes per layer pair (from -> to: count):\n";
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        out << "  " << it.key().first << " -> " << it.key().second << ": " << it.value() << "\n";
    for (const Include& include : m_violations)
        out << "UPWARD " << include.file << ":" << include.line << " includes " << include.target << "\n";
    for (const QString& file : m_unplaced)
        out << "UNPLACED " << file << " (its folder is in no layer)\n";
    return text;
}
