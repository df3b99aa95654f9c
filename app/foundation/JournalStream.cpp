#include "foundation/JournalStream.h"

#include <QList>
#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

bool JournalStream::matches(const QByteArray& journalStream, int fd)
{
    const QList<QByteArray> parts = journalStream.trimmed().split(':');
    if (parts.size() != 2)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = parts[0].toULongLong(&deviceOk);
    const qulonglong inode = parts[1].toULongLong(&inodeOk);
    if (!deviceOk || !inodeOk)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    return qulonglong(info.st_dev) == device && qulonglong(info.st_ino) == inode;
}

bool JournalStream::isStandardError()
{
    static const bool journal = matches(qgetenv("JOURNAL_STREAM"), STDERR_FILENO);
    return journal;
}
