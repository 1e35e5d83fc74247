// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/folderlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSysInfo>

#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace {

// A lock file that does not name its owner was cut short while it was
// written: its owner died at that moment, or the disk was full. Only a copy
// that is writing its own lock at this very moment also leaves one like that
// for a moment; after this long it is taken as left behind.
constexpr qint64 kUnnamedLockSeconds = 10;

// Linux keeps a process's short name in 16 bytes, the last one a zero.
constexpr qsizetype kShortNameBytes = 15;

#ifdef Q_OS_WIN
// Windows keeps no boot id, so a lock is dated against the moment the
// machine started. The clock may be set right after a start (from the
// network, or from a clock that another system on the machine keeps in
// UTC); a lock written within this much before the start is not taken for an
// earlier boot's and is left to the process check.
constexpr qint64 kBootSlackMSecs = 2 * 60 * 1000;
#endif

// What a lock file says about the copy that wrote it. QLockFile writes one
// line each: the process id, the file name of the program, the machine's
// name, the machine's id and the boot's id. Copies built with a Qt before
// 5.10 wrote only the first three, and on Windows the boot's id is empty.
struct LockOwner {
    // The file could be read.
    bool readable = false;
    // It named a process.
    bool named = false;
    QByteArray bytes;
    qint64 pid = 0;
    QString program;
    QString host;
    QByteArray machine;
    QByteArray boot;
};

LockOwner ownerOf(const QString &path) {
    LockOwner owner;
    QFile file(path);
    owner.readable = file.open(QIODevice::ReadOnly);
    if (!owner.readable)
        return owner;
    owner.bytes = file.readAll();
    QList<QByteArray> lines = owner.bytes.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    lines.resize(qMax<qsizetype>(lines.size(), 5));
    bool number = false;
    owner.pid = lines[0].toLongLong(&number);
    owner.named = number && owner.pid > 0;
    owner.program = QString::fromUtf8(lines[1]);
    owner.host = QString::fromUtf8(lines[2]);
    owner.machine = lines[3];
    owner.boot = lines[4];
    return owner;
}

// The machine's name as QLockFile writes it into the lock. On Windows that is
// the COMPUTERNAME variable (the NetBIOS name: upper case, at most 15
// characters), not the host name, and Windows names ignore case. Two machines
// can share a name (a game folder on a drive that both use); where the lock
// also gives the machine's id, another id is another machine whatever its
// name, and its boot and its process ids mean nothing here.
bool onThisMachine(const LockOwner &owner) {
#ifdef Q_OS_WIN
    const bool sameName =
        owner.host.isEmpty() ||
        owner.host.compare(qEnvironmentVariable("COMPUTERNAME"), Qt::CaseInsensitive) == 0;
#else
    const bool sameName = owner.host.isEmpty() || owner.host == QSysInfo::machineHostName();
#endif
    const QByteArray machine = QSysInfo::machineUniqueId();
    return sameName && (owner.machine.isEmpty() || machine.isEmpty() || owner.machine == machine);
}

// Whether the lock was written before this machine last started: then no
// process of today's is its copy. Qt records the boot's id on Linux; on
// Windows, which has none, the time the lock was written is held against the
// time the machine started. A lock without a boot's id (an older copy's) is
// left to the process check.
bool fromEarlierBoot(const LockOwner &owner, const QString &path) {
    const QByteArray boot = QSysInfo::bootUniqueId();
    if (!owner.boot.isEmpty() && !boot.isEmpty())
        return owner.boot != boot;
#ifdef Q_OS_WIN
    const QDateTime written = QFileInfo(path).lastModified();
    const qint64 started = QDateTime::currentMSecsSinceEpoch() - qint64(GetTickCount64());
    return written.isValid() && written.toMSecsSinceEpoch() < started - kBootSlackMSecs;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// What this user may learn about the process with this id.
struct ProcessLook {
    // None runs.
    bool gone = false;
    // The file name of the program it runs, in the form QLockFile records
    // (without the extension on Windows); empty where the system will not
    // say.
    QString program;
    // On Linux, when another user's process keeps its program's file from
    // this user: the short name every user may read, the first
    // kShortNameBytes of the file name the program was started by.
    QByteArray shortName;
};

ProcessLook lookAt(qint64 pid) {
    ProcessLook look;
#ifdef Q_OS_WIN
    // An id beyond a DWORD would be cut to another process's.
    if (pid > qint64(std::numeric_limits<DWORD>::max())) {
        look.gone = true;
        return look;
    }
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) {
        // Any other refusal comes from a process that runs, but that this
        // user may not ask about.
        look.gone = GetLastError() == ERROR_INVALID_PARAMETER;
        return look;
    }
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code) && code != STILL_ACTIVE) {
        look.gone = true;
    } else {
        std::wstring image(32768, L'\0');
        DWORD size = DWORD(image.size());
        if (QueryFullProcessImageNameW(process, 0, image.data(), &size)) {
            QString name = QString::fromWCharArray(image.data(), int(size));
            name.remove(0, name.lastIndexOf(u'\\') + 1);
            const qsizetype dot = name.lastIndexOf(u'.');
            if (dot >= 0)
                name.truncate(dot);
            look.program = name;
        }
    }
    CloseHandle(process);
#else
    // An id beyond pid_t would be cut to another process's.
    if (pid > qint64(std::numeric_limits<pid_t>::max()) ||
        (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)) {
        look.gone = true;
        return look;
    }
#ifdef Q_OS_LINUX
    const QByteArray folder = "/proc/" + QByteArray::number(pid);
    QString file = QFile::symLinkTarget(QFile::decodeName(folder + "/exe"));
    if (!file.isEmpty()) {
        // A program updated while it runs still runs its old, deleted file.
        const QLatin1String deleted(" (deleted)");
        if (file.endsWith(deleted))
            file.chop(deleted.size());
        look.program = file.mid(file.lastIndexOf(u'/') + 1);
        return look;
    }
    // Another user's process keeps its program from this user, but not its
    // short name.
    QFile name(QFile::decodeName(folder + "/comm"));
    if (name.open(QIODevice::ReadOnly)) {
        look.shortName = name.readAll();
        if (look.shortName.endsWith('\n'))
            look.shortName.chop(1);
    }
#endif
#endif
    return look;
}

bool sameProgram(const QString &running, const QString &recorded) {
#ifdef Q_OS_WIN
    return running.compare(recorded, Qt::CaseInsensitive) == 0;
#else
    return running == recorded;
#endif
}

// Whether the copy that wrote the lock still runs. Its process id alone
// cannot tell: once a process has ended, and after every restart of the
// machine, the system hands its id to other programs, which can hold it for
// days (a copy run once with sudo, then the machine went down: every later
// start found the id taken). So the lock must be from this boot, and the
// process must run the program the lock names. Where the system will not
// say, the copy counts as running: only a copy that certainly runs no more
// gives its lock up.
bool writerRuns(const LockOwner &owner, const QString &path) {
    if (fromEarlierBoot(owner, path))
        return false;
    const ProcessLook process = lookAt(owner.pid);
    if (process.gone)
        return false;
    // A lock naming no program was written by a copy of this one.
    const QString program = owner.program.isEmpty()
                                ? lookAt(QCoreApplication::applicationPid()).program
                                : owner.program;
    if (program.isEmpty())
        return true;
    if (!process.program.isEmpty())
        return sameProgram(process.program, program);
    if (!process.shortName.isEmpty())
        return process.shortName == QFile::encodeName(program).left(kShortNameBytes);
    return true;
}

bool leftBehindUnnamed(const QString &path) {
    const QDateTime written = QFileInfo(path).lastModified();
    return written.isValid() &&
           qAbs(written.secsTo(QDateTime::currentDateTime())) > kUnnamedLockSeconds;
}

enum class Removal { Removed, InUse, Refused };

Removal removeLeftBehind(const QString &path) {
#ifdef Q_OS_WIN
    // A running copy holds its lock open without letting it be deleted: that
    // refusal proves that the lock's copy runs after all, whatever the
    // judgement said.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (DeleteFileW(name.c_str()))
        return Removal::Removed;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
        return Removal::Removed;
    case ERROR_SHARING_VIOLATION:
        return Removal::InUse;
    default:
        return Removal::Refused;
    }
#else
    return QFile::remove(path) || !QFileInfo::exists(path) ? Removal::Removed : Removal::Refused;
#endif
}

// QLockFile tells only the kind of its failure. The system's own words come
// from making a file of that name the way a lock is made: never over another
// file, and with a line in it, so that a full disk speaks too. A file that
// could be made after all was no lock and goes again.
QString whyNoLock(const QString &lockPath) {
    QFile probe(lockPath);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    QString reason;
    if (probe.write("\n") != 1 || !probe.flush())
        reason = probe.errorString();
    probe.close();
    probe.remove();
    if (reason.isEmpty())
        reason = QCoreApplication::translate("FolderLock", "The lock file could not be made.");
    return reason;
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
    m_reason.clear();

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
        const bool leftBehind =
            owner.named ? !writerRuns(owner, lockPath) : leftBehindUnnamed(lockPath);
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
            if (again.readable && again.bytes == owner.bytes) {
                switch (removeLeftBehind(lockPath)) {
                case Removal::Removed:
                    break;
                case Removal::InUse:
                    return Outcome::HeldElsewhere;
                case Removal::Refused:
                    m_blocker = Blocker::CannotRemove;
                    return Outcome::Blocked;
                }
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
            m_reason = whyNoLock(lockPath);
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
