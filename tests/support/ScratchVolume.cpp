#include "ScratchVolume.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

QString fillerPath(const QString& root)
{
    return root + QStringLiteral("/.scratch-filler");
}

} // namespace

ScratchVolume::ScratchVolume(qint64 sizeBytes)
    : m_size(sizeBytes)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary directory for the mount point");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0755";
    if (::mount("velquor-scratch", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                options.constData()) != 0) {
        m_reason = QStringLiteral("cannot mount a scratch tmpfs (%1); needs root")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

ScratchVolume::~ScratchVolume()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

qint64 ScratchVolume::freeBytes() const
{
    QStorageInfo storage(m_dir.path());
    storage.refresh();
    return storage.bytesAvailable();
}

bool ScratchVolume::fillLeaving(qint64 leaveBytes)
{
    QFile filler(fillerPath(m_dir.path()));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(4096, '\0');
    while (freeBytes() > leaveBytes) {
        const qint64 wanted = std::min<qint64>(block.size(), freeBytes() - leaveBytes);
        if (filler.write(block.constData(), wanted) != wanted || !filler.flush())
            return false;
    }
    return true;
}

void ScratchVolume::drain()
{
    QFile::remove(fillerPath(m_dir.path()));
}

bool ScratchVolume::remountReadOnly()
{
    return remount(true);
}

bool ScratchVolume::remountReadWrite()
{
    return remount(false);
}

bool ScratchVolume::remount(bool readOnly)
{
    if (!m_mounted)
        return false;
    const QByteArray options = "size=" + QByteArray::number(m_size);
    const unsigned long flags = MS_REMOUNT | (readOnly ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
    return ::mount("velquor-scratch", QFile::encodeName(m_dir.path()).constData(), "tmpfs", flags,
                   options.constData()) == 0;
}
