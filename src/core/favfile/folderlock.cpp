// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/folderlock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {

// A lock file that does not name its owner was cut short while it was
// written: its owner died at that moment, or the disk was full. Only a copy
// that is writing its own lock at this very moment also leaves one like that
// for a moment; after this long it is taken as left behind.
constexpr qint64 kUnnamedLockSeconds = 10;

// Whether a process with this id runs on this machine. A process that runs
// but belongs to another user counts as running: only a process that is
// certainly gone gives its lock up.
bool isRunning(qint64 pid) {
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#endif
}

struct LockOwner {
    // The file could be read.
    bool readable = false;
    // It named a process and a machine.
    bool named = false;
    qint64 pid = 0;
    QString host;
};

LockOwner ownerOf(const QString &path) {
    LockOwner owner;
    QFile file(path);
    owner.readable = file.open(QIODevice::ReadOnly);
    if (owner.readable) {
        QString program;
        owner.named = QLockFile(path).getLockInfo(&owner.pid, &owner.host, &program);
    }
    return owner;
}

// The machine's name as QLockFile writes it into the lock. On Windows that is
// the COMPUTERNAME variable (the NetBIOS name: upper case, at most 15
// characters), not the host name, and Windows names ignore case.
bool onThisMachine(const LockOwner &owner) {
#ifdef Q_OS_WIN
    return owner.host.isEmpty() ||
           owner.host.compare(qEnvironmentVariable("COMPUTERNAME"), Qt::CaseInsensitive) == 0;
#else
    return owner.host.isEmpty() || owner.host == QSysInfo::machineHostName();
#endif
}

bool leftBehindUnnamed(const QString &path) {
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
    m_blocker = Blocker::None;
    m_blockerHost.clear();

    auto file = std::make_unique<QLockFile>(lockPath);
    // A copy keeps its folder for as long as the user edits, hours if need
    // be: a lock is never given up for its age, only when the process that
    // wrote it no longer runs. Qt takes over its own user's locks of dead
    // processes here.
    file->setStaleLockTime(0);
    bool taken = file->tryLock(0);
    if (!taken && file->error() == QLockFile::LockFailedError) {
        const QFileInfo info(lockPath);
        if (info.exists() && !info.isFile()) {
            m_blocker = Blocker::NotAFile;
            return Outcome::Blocked;
        }
        const LockOwner owner = ownerOf(lockPath);
        if (!owner.readable) {
            m_blocker = Blocker::Unreadable;
            return Outcome::Blocked;
        }
        if (owner.named && !onThisMachine(owner)) {
            m_blocker = Blocker::OtherMachine;
            m_blockerHost = owner.host;
            return Outcome::Blocked;
        }
        const bool leftBehind = owner.named ? !isRunning(owner.pid) : leftBehindUnnamed(lockPath);
        if (!leftBehind)
            return Outcome::HeldElsewhere;
        // Qt removes a dead process's lock only where it may write the file:
        // one written by another user (a copy started with sudo, then
        // killed) stays. Removing a name needs only the folder's permission.
        // Two copies starting at once must not both remove a lock, the
        // second one the first one's new lock: the same guard as Qt's.
        QLockFile guard(lockPath + QStringLiteral(".rmlock"));
        if (guard.tryLock(0)) {
            const LockOwner again = ownerOf(lockPath);
            if (again.readable && again.pid == owner.pid && again.host == owner.host &&
                !QFile::remove(lockPath) && QFileInfo::exists(lockPath)) {
                m_blocker = Blocker::CannotRemove;
                return Outcome::Blocked;
            }
        } else if (guard.error() != QLockFile::LockFailedError) {
            // Not even the guard can be made: nothing can be removed here.
            m_blocker = Blocker::CannotRemove;
            return Outcome::Blocked;
        }
        taken = file->tryLock(0);
    }
    if (!taken) {
        switch (file->error()) {
        case QLockFile::LockFailedError:
            return Outcome::HeldElsewhere;
        default:
            return Outcome::Unavailable;
        }
    }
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
