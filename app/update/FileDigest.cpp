/*
 * Hashes a file one mebibyte per zero-delay timer shot, so that other events run between two
 * reads, and ends every path through finish().
 */
#include "update/FileDigest.h"

#include <QTimer>

namespace {
constexpr qint64 kPieceBytes = 1024 * 1024;
}

FileDigest::FileDigest(const QString& path, QObject* parent)
    : QObject(parent)
    , m_file(path)
{
}

void FileDigest::start()
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        QTimer::singleShot(0, this, &FileDigest::finish);
        return;
    }
    QTimer::singleShot(0, this, &FileDigest::readPiece);
}

void FileDigest::readPiece()
{
    const QByteArray piece = m_file.read(kPieceBytes);
    if (piece.isEmpty()) {
        // An empty read means the end or an error. An error leaves m_hex empty, while m_size keeps
        // what was read before.
        if (!m_file.atEnd() && m_file.error() != QFileDevice::NoError) {
            finish();
            return;
        }
        m_hex = QString::fromLatin1(m_hash.result().toHex());
        finish();
        return;
    }
    m_hash.addData(piece);
    m_size += piece.size();
    QTimer::singleShot(0, this, &FileDigest::readPiece);
}

void FileDigest::finish()
{
    m_file.close();
    emit finished();
    deleteLater();
}
