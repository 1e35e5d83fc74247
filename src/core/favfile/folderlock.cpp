#include "core/favfile/folderlock.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>

namespace {

// A lock file that does not name its owner was cut short while it was
// written: its owner died at that moment, or the disk was full. Only a copy
// that is writing its own lock at this very moment also leaves one like that
// for a moment; after this long it is taken as left behind.
constexpr qint64 kUnnamedLockSeconds = 10;

bool namesItsOwner(const QLockFile &file) {
    qint64 pid = 0;
    QString host;
    QString program;
    return file.getLockInfo(&pid, &host, &program);
}

bool leftBehindUnnamed(const QLockFile &file, const QString &path) {
    if (namesItsOwner(file))
        return false;
    const QDateTime written = QFileInfo(path).lastModified();
    return written.isValid() &&
           qAbs(written.secsTo(QDateTime::currentDateTime())) > kUnnamedLockSeconds;
}

} // namespace

FolderLock::FolderLock() = default;

FolderLock::~FolderLock() = default;

FolderLock::Outcome FolderLock::take(const QString &lockPath) {
    if (isHeld() && m_path == lockPath)
        return Outcome::Taken;
    release();

    auto file = std::make_unique<QLockFile>(lockPath);
    // A copy keeps its folder for as long as the user edits, hours if need
    // be: a lock is never given up for its age, only when the process that
    // wrote it no longer runs.
    file->setStaleLockTime(0);
    bool taken = file->tryLock(0);
    if (!taken && file->error() == QLockFile::LockFailedError &&
        leftBehindUnnamed(*file, lockPath)) {
        // Removing fails while a running copy still has the file open.
        taken = file->removeStaleLockFile() && file->tryLock(0);
    }
    if (!taken)
        return file->error() == QLockFile::LockFailedError ? Outcome::HeldElsewhere
                                                           : Outcome::Unavailable;
    m_file = std::move(file);
    m_path = lockPath;
    return Outcome::Taken;
}

void FolderLock::release() {
    m_file.reset();
    m_path.clear();
}

bool FolderLock::isHeld() const {
    return m_file && m_file->isLocked();
}
