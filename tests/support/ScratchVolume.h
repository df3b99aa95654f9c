#pragma once

#include <QString>
#include <QTemporaryDir>

// A small file system of the test's own (tmpfs), to see how the player behaves when a volume is full
// or read-only. Mounting needs root (CI runs as root); where it is refused the volume stays unmounted
// and reason() says why, for a QSKIP. Unmounted with the object.
class ScratchVolume {
public:
    explicit ScratchVolume(qint64 sizeBytes);
    ~ScratchVolume();
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;

    [[nodiscard]] bool isMounted() const { return m_mounted; }
    [[nodiscard]] QString reason() const { return m_reason; }
    [[nodiscard]] QString path() const { return m_dir.path(); }

    [[nodiscard]] qint64 freeBytes() const;
    // Writes a filler file until at most `leaveBytes` are free.
    [[nodiscard]] bool fillLeaving(qint64 leaveBytes);
    // Deletes the filler again.
    void drain();
    [[nodiscard]] bool remountReadOnly();
    [[nodiscard]] bool remountReadWrite();

private:
    [[nodiscard]] bool remount(bool readOnly);

    QTemporaryDir m_dir;
    qint64 m_size;
    bool m_mounted = false;
    QString m_reason;
};
