#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The layers of app/, lowest first, and a reader of the includes that checks them. A file may include
// its own folder and any folder of a lower layer; inside a layer, a folder may include the folders of
// the steps before its own, never those beside it in the same step.
class IncludeLayers {
public:
    struct Layer {
        QString name;
        QList<QStringList> steps; // folders, relative to app/
    };

    struct Include {
        QString file; // relative to app/
        int line = 0;
        QString target; // as written, e.g. "cache/MediaCache.h"
    };

    explicit IncludeLayers(QList<Layer> layers);

    // The layers of the player's library, as docs/architecture.md describes them.
    [[nodiscard]] static IncludeLayers application();

    // Reads every .h and .cpp file below `appRoot` and sorts its includes of app/ headers.
    void scan(const QString& appRoot);

    [[nodiscard]] const QList<Layer>& layers() const { return m_layers; }
    // Includes that point up the order or sideways inside a layer.
    [[nodiscard]] const QList<Include>& violations() const { return m_violations; }
    // Files whose folder is in no layer.
    [[nodiscard]] const QStringList& unplacedFiles() const { return m_unplaced; }
    // How many includes go from one layer (first) to another (second), own layer included.
    [[nodiscard]] const QMap<QPair<QString, QString>, int>& counts() const { return m_counts; }

    [[nodiscard]] QString report() const;

private:
    struct Place {
        int layer = -1;
        int step = -1;
    };
    [[nodiscard]] Place placeOf(const QString& folder) const;
    void check(const Include& include, const QString& fromFolder);

    QList<Layer> m_layers;
    QList<Include> m_violations;
    QStringList m_unplaced;
    QMap<QPair<QString, QString>, int> m_counts;
};
