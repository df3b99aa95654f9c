#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The pending result of a media request: every caller that asks for the same file while it is queued or
// downloading gets the same object and hears the same `finished`. It ends exactly once, always from the
// event loop (never inside the call that returned it, so connect right away), then deletes itself.
class MediaFetch : public QObject {
    Q_OBJECT
public:
    explicit MediaFetch(QString key, QObject* parent = nullptr);

    [[nodiscard]] const QString& key() const { return m_key; }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    // The local file, or nothing when the download failed or there was nothing to fetch.
    [[nodiscard]] const std::optional<QString>& file() const { return m_file; }

    // For the cache: ends the request now, or (finishLater) on the next turn of the event loop.
    void finishNow(std::optional<QString> file);
    void finishLater(std::optional<QString> file);

signals:
    void finished(const std::optional<QString>& file);

private:
    QString m_key;
    std::optional<QString> m_file;
    bool m_finished = false;
};
