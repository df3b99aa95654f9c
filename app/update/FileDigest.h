#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QObject>

// The SHA-256 of a file, read a piece per turn of the event loop so that a large package does not hold
// the UI thread. Ends once with `finished`, then deletes itself.
class FileDigest : public QObject {
    Q_OBJECT
public:
    explicit FileDigest(const QString& path, QObject* parent = nullptr);

    void start();

    // Lower-case hex; empty when the file could not be read.
    [[nodiscard]] const QString& hex() const { return m_hex; }
    [[nodiscard]] qint64 size() const { return m_size; }

signals:
    void finished();

private:
    void readPiece();
    void finish();

    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QString m_hex;
    qint64 m_size = 0;
};
