#pragma once

#include "cache/StorageLocations.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Clock;
class MediaCache;

// The settings panel's facts about storage: whether the player can write its folders, how many media
// files are cached and how large they are, and the download in progress (which file, how far).
class StorageFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings panel")
    Q_PROPERTY(bool writable READ isWritable NOTIFY storageChanged)
    Q_PROPERTY(QString storageText READ storageText NOTIFY storageChanged)
    Q_PROPERTY(QString cachedText READ cachedText NOTIFY storageChanged)
    Q_PROPERTY(bool downloading READ isDownloading NOTIFY downloadChanged)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY downloadChanged)
public:
    // The download line is redrawn at most this often; bytes arrive far more often.
    static constexpr qint64 kRedrawMs = 250;

    StorageFacts(MediaCache& cache, StorageLocations locations, Clock& clock, QObject* parent = nullptr);

    [[nodiscard]] bool isWritable() const { return m_problem.isEmpty(); }
    [[nodiscard]] QString storageText() const;
    [[nodiscard]] QString cachedText() const;
    [[nodiscard]] bool isDownloading() const { return !m_downloadText.isEmpty(); }
    [[nodiscard]] QString downloadText() const { return m_downloadText; }
    [[nodiscard]] int cachedFileCount() const { return m_files; }
    [[nodiscard]] qint64 cachedBytes() const { return m_bytes; }

    // Looks at the folders and the cache again (the panel opened, a download ended, the cache cleared).
    void refresh();

    // "sample.mp4 — 1.5 / 8.0 MB (18%)", "sample.mp4 — 1.5 MB" without a known length.
    [[nodiscard]] static QString downloadLine(const QString& key, qint64 received, qint64 expected);

signals:
    void storageChanged();
    void downloadChanged();

private:
    void updateDownload(bool force);

    MediaCache& m_cache;
    StorageLocations m_locations;
    Clock& m_clock;
    QString m_problem;
    int m_files = 0;
    qint64 m_bytes = 0;
    QString m_downloadText;
    qint64 m_drawnAtMs = -1;
};
