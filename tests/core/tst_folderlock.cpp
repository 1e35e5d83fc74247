// SPDX-License-Identifier: GPL-3.0-or-later
#include "asplainuser.h"
#include "core/favfile/folderlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

// One copy of the program at a time on a game folder: a running copy keeps
// it for as long as it runs, and a copy that died leaves nothing in the way.
class FolderLockTest : public QObject {
    Q_OBJECT
public:
    enum class Holder {
        Nobody,
        ThisProcess,
        ThisProcessLongAgo,
        RunningCopy,
        RunningCopyLongAgo,
        KilledCopy,
        UnnamedLongAgo,
        UnnamedJustNow,
        GarbledLongAgo,
        MissingFolder,
        OtherUsersKilledCopy,
        OtherUsersKilledCopyInAKeepingFolder,
        AFolder,
        Unreadable,
        OtherMachine,
        SameNameOtherMachine,
        ReusedProcessId,
        OtherUsersReusedProcessId,
        OtherUsersReusedProcessIdInAKeepingFolder,
        HiddenProgramHasTheProcessId,
        EarlierBoot,
        OtherUsersEarlierBoot,
        OtherUsersEarlierBootInAKeepingFolder,
        OlderCopyRunning,
        OtherUsersRunningCopy,
    };
    Q_ENUM(Holder)

private slots:
    void take_data();
    void take();
    void releaseHandsTheFolderToTheNextCopy();
    void unavailableLockSaysTheSystemsReason_data();
    void unavailableLockSaysTheSystemsReason();
};

Q_DECLARE_METATYPE(FolderLock::Outcome)
Q_DECLARE_METATYPE(FolderLock::Blocker)

namespace {

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setWritten(const QString &path, const QDateTime &when) {
#ifdef Q_OS_WIN
    // A held lock is open without write sharing on Windows, so it cannot be
    // opened for writing; a handle that asks only to change its times is let
    // through.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE file = CreateFileW(name.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    QVERIFY2(file != INVALID_HANDLE_VALUE, qPrintable(qt_error_string()));
    // FILETIME counts 100 ns steps from 1601.
    const quint64 ticks = quint64(when.toMSecsSinceEpoch() + 11644473600000LL) * 10000;
    FILETIME written{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
    const bool set = SetFileTime(file, nullptr, nullptr, &written);
    const int error = set ? 0 : int(GetLastError());
    CloseHandle(file);
    QVERIFY2(set, qPrintable(qt_error_string(error)));
#else
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
#endif
}

// Makes the lock file look as if it was written two hours ago.
void age(const QString &path) {
    setWritten(path, QDateTime::currentDateTime().addSecs(-7200));
}

// The lock this process writes, line by line, for a test to change what one
// line says: the process id, the program, the machine's name, the machine's
// id and the boot's id.
QList<QByteArray> linesOfOwnLock(const QString &path) {
    QList<QByteArray> lines;
    FolderLock own;
    if (own.take(path) == FolderLock::Outcome::Taken)
        lines = readFile(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray joinLines(const QList<QByteArray> &lines) {
    return lines.join('\n') + '\n';
}

enum class RunAs { ThisUser, OtherUser };

// Another process that takes the lock as a copy of the program does, run by
// this user or (as root) by another one.
std::unique_ptr<QProcess> startCopy(const QString &lockPath, RunAs runAs = RunAs::ThisUser) {
    auto child = std::make_unique<QProcess>();
#ifdef Q_OS_LINUX
    if (runAs == RunAs::OtherUser) {
        child->setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(AsPlainUser::kOtherUser) != 0 ||
                ::setuid(AsPlainUser::kOtherUser) != 0)
                ::_exit(127);
        });
    } else {
        child->setChildProcessModifier([] { AsPlainUser::lowerChild(); });
    }
#else
    Q_UNUSED(runAs);
#endif
    child->start(QStringLiteral(TALLOWMERE_LOCKCHILD), {lockPath});
    if (!child->waitForStarted())
        return nullptr;
    while (!child->canReadLine()) {
        if (!child->waitForReadyRead(30000))
            return nullptr;
    }
    if (child->readLine() != "taken\n")
        return nullptr;
    return child;
}

} // namespace

void FolderLockTest::take_data() {
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<FolderLock::Outcome>("expected");
    QTest::addColumn<FolderLock::Blocker>("blocker");
    using O = FolderLock::Outcome;
    using B = FolderLock::Blocker;
    QTest::newRow("nobody") << Holder::Nobody << O::Taken << B::None;
    QTest::newRow("this process") << Holder::ThisProcess << O::HeldElsewhere << B::None;
    QTest::newRow("this process, hours ago")
        << Holder::ThisProcessLongAgo << O::HeldElsewhere << B::None;
    QTest::newRow("a running copy") << Holder::RunningCopy << O::HeldElsewhere << B::None;
    QTest::newRow("a running copy, hours ago")
        << Holder::RunningCopyLongAgo << O::HeldElsewhere << B::None;
    QTest::newRow("a killed copy") << Holder::KilledCopy << O::Taken << B::None;
    QTest::newRow("a lock cut short, hours ago") << Holder::UnnamedLongAgo << O::Taken << B::None;
    // Another copy may be writing it at this moment.
    QTest::newRow("a lock cut short, just now")
        << Holder::UnnamedJustNow << O::HeldElsewhere << B::None;
    QTest::newRow("a garbled lock, hours ago") << Holder::GarbledLongAgo << O::Taken << B::None;
    QTest::newRow("no such folder") << Holder::MissingFolder << O::Unavailable << B::None;
    // A copy started with sudo and killed leaves a lock that its user owns.
    QTest::newRow("another user's killed copy")
        << Holder::OtherUsersKilledCopy << O::Taken << B::None;
    QTest::newRow("another user's killed copy, in a folder that keeps its files")
        << Holder::OtherUsersKilledCopyInAKeepingFolder << O::Blocked << B::CannotRemove;
    QTest::newRow("a folder of the lock's name") << Holder::AFolder << O::Blocked << B::NotAFile;
    QTest::newRow("an unreadable lock") << Holder::Unreadable << O::Blocked << B::Unreadable;
    QTest::newRow("another machine's lock")
        << Holder::OtherMachine << O::Blocked << B::OtherMachine;
    // A game folder on a drive that two machines of one name share.
    QTest::newRow("another machine's lock, by the same name")
        << Holder::SameNameOtherMachine << O::Blocked << B::OtherMachine;

    // The process id of a copy that died is soon given to other programs,
    // and after a restart of the machine it may belong to anything.
    QTest::newRow("a lock whose process id another program has now")
        << Holder::ReusedProcessId << O::Taken << B::None;
    QTest::newRow("another user's lock whose process id another program has now")
        << Holder::OtherUsersReusedProcessId << O::Taken << B::None;
    QTest::newRow("another user's lock whose process id another program has now, in a folder "
                  "that keeps its files")
        << Holder::OtherUsersReusedProcessIdInAKeepingFolder << O::Blocked << B::CannotRemove;
    // The system shows a player only the short name of another user's
    // process, not the program it runs.
    QTest::newRow("another user's lock whose process id another user's program has now")
        << Holder::HiddenProgramHasTheProcessId << O::Taken << B::None;
    QTest::newRow("another user's running copy, whose program this user cannot see")
        << Holder::OtherUsersRunningCopy << O::HeldElsewhere << B::None;
    // Its process id now belongs to a copy of this program, even this very
    // one, that did not write it.
    QTest::newRow("a lock from before the machine restarted")
        << Holder::EarlierBoot << O::Taken << B::None;
    QTest::newRow("another user's lock from before the machine restarted")
        << Holder::OtherUsersEarlierBoot << O::Taken << B::None;
    QTest::newRow("another user's lock from before the machine restarted, in a folder that "
                  "keeps its files")
        << Holder::OtherUsersEarlierBootInAKeepingFolder << O::Blocked << B::CannotRemove;
    // A lock without a boot id, as copies built with an older Qt wrote it:
    // its running copy keeps the folder.
    QTest::newRow("an older copy's lock, its copy running")
        << Holder::OlderCopyRunning << O::HeldElsewhere << B::None;
}

void FolderLockTest::take() {
    QFETCH(Holder, holder);
    QFETCH(FolderLock::Outcome, expected);
    QFETCH(FolderLock::Blocker, blocker);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("tallowmere.lock"));
    // The lock file ends up another user's.
    const bool otherUsersLock = holder == Holder::OtherUsersKilledCopy ||
                                holder == Holder::OtherUsersKilledCopyInAKeepingFolder ||
                                holder == Holder::OtherUsersReusedProcessId ||
                                holder == Holder::OtherUsersReusedProcessIdInAKeepingFolder ||
                                holder == Holder::HiddenProgramHasTheProcessId ||
                                holder == Holder::OtherUsersEarlierBoot ||
                                holder == Holder::OtherUsersEarlierBootInAKeepingFolder;
    // Another user runs a process in a folder that both users may write in.
    const bool otherUsersProcess =
        holder == Holder::HiddenProgramHasTheProcessId || holder == Holder::OtherUsersRunningCopy;
    const bool otherUser = otherUsersLock || otherUsersProcess;
#ifdef Q_OS_LINUX
    if (otherUser && !AsPlainUser::isRoot())
        QSKIP("Making a lock that another user owns needs root; this test runs as a plain user.");
    if (otherUsersProcess) {
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
        QCOMPARE(
            ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("shared"))).constData(), 0777),
            0);
        path = dir.filePath(QStringLiteral("shared/tallowmere.lock"));
    }
    if (holder == Holder::OtherUsersKilledCopyInAKeepingFolder ||
        holder == Holder::OtherUsersReusedProcessIdInAKeepingFolder ||
        holder == Holder::OtherUsersEarlierBootInAKeepingFolder) {
        // A shared folder where each user may remove only their own files.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
        const QByteArray shared = QFile::encodeName(dir.filePath(QStringLiteral("shared")));
        QCOMPARE(::chown(shared.constData(), AsPlainUser::kOtherUser, AsPlainUser::kOtherUser), 0);
        QCOMPARE(::chmod(shared.constData(), 01777), 0);
        path = dir.filePath(QStringLiteral("shared/tallowmere.lock"));
    }
#else
    if (otherUser || holder == Holder::Unreadable)
        QSKIP("Locks of other users and unreadable locks are made with POSIX calls here.");
#endif

    FolderLock other;
    std::unique_ptr<QProcess> copy;
    // A process of another program, that holds no lock of the folder's.
    std::unique_ptr<QProcess> stranger;
    QString expectedHost = QStringLiteral("another-computer");
    switch (holder) {
    case Holder::Nobody:
        break;
    case Holder::ThisProcess:
    case Holder::ThisProcessLongAgo:
        QCOMPARE(other.take(path), FolderLock::Outcome::Taken);
        if (holder == Holder::ThisProcessLongAgo)
            age(path);
        break;
    case Holder::RunningCopy:
    case Holder::RunningCopyLongAgo:
    case Holder::KilledCopy:
    case Holder::OtherUsersKilledCopy:
    case Holder::OtherUsersKilledCopyInAKeepingFolder:
        copy = startCopy(path);
        QVERIFY(copy);
        if (holder == Holder::RunningCopyLongAgo)
            age(path);
        if (holder != Holder::RunningCopy && holder != Holder::RunningCopyLongAgo) {
            copy->kill();
            QVERIFY(copy->waitForFinished());
            // Killed, it could not clean up after itself.
            QVERIFY(QFile::exists(path));
            copy.reset();
        }
        break;
    case Holder::OtherUsersRunningCopy:
        copy = startCopy(path, RunAs::OtherUser);
        QVERIFY(copy);
        break;
    case Holder::ReusedProcessId:
    case Holder::OtherUsersReusedProcessId:
    case Holder::OtherUsersReusedProcessIdInAKeepingFolder:
    case Holder::HiddenProgramHasTheProcessId: {
        // Any program but the one the lock names will do; this helper is at
        // hand on every system. Its own lock lies elsewhere.
        stranger = startCopy(QFileInfo(path).dir().filePath(QStringLiteral("stranger.lock")),
                             holder == Holder::HiddenProgramHasTheProcessId ? RunAs::OtherUser
                                                                            : RunAs::ThisUser);
        QVERIFY(stranger);
        QList<QByteArray> lines = linesOfOwnLock(dir.filePath(QStringLiteral("own.lock")));
        QCOMPARE(lines.size(), 5);
        lines[0] = QByteArray::number(stranger->processId());
        writeFile(path, joinLines(lines));
        break;
    }
    case Holder::EarlierBoot:
    case Holder::OtherUsersEarlierBoot:
    case Holder::OtherUsersEarlierBootInAKeepingFolder: {
        // Everything but the boot says that this running process wrote it.
        QList<QByteArray> lines = linesOfOwnLock(dir.filePath(QStringLiteral("own.lock")));
        QCOMPARE(lines.size(), 5);
        lines[4] = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        writeFile(path, joinLines(lines));
#ifdef Q_OS_WIN
        // Windows has no boot id to record: the lock's time tells.
        setWritten(path, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
#endif
        break;
    }
    case Holder::OlderCopyRunning: {
        QList<QByteArray> lines = linesOfOwnLock(dir.filePath(QStringLiteral("own.lock")));
        QCOMPARE(lines.size(), 5);
        writeFile(path, joinLines(lines.first(3)));
        break;
    }
    case Holder::SameNameOtherMachine: {
        if (QSysInfo::machineUniqueId().isEmpty())
            QSKIP("This system gives no machine id to tell two machines of one name apart.");
        QList<QByteArray> lines = linesOfOwnLock(dir.filePath(QStringLiteral("own.lock")));
        QCOMPARE(lines.size(), 5);
        lines[3] = QUuid::createUuid().toByteArray(QUuid::Id128);
        writeFile(path, joinLines(lines));
        expectedHost = QString::fromUtf8(lines[2]);
        break;
    }
    case Holder::AFolder:
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tallowmere.lock")));
        break;
    case Holder::Unreadable:
        // A lock this copy cannot read names no owner it could check.
        writeFile(path, "1\ntallowmere\nhere\n");
        age(path);
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        break;
    case Holder::OtherMachine:
        // A game folder on a shared drive: the process id means nothing here.
        writeFile(path, "1\ntallowmere\nanother-computer\n");
        age(path);
        break;
    case Holder::UnnamedLongAgo:
    case Holder::UnnamedJustNow:
        writeFile(path, QByteArray());
        if (holder == Holder::UnnamedLongAgo)
            age(path);
        break;
    case Holder::GarbledLongAgo:
        writeFile(path, "a\nb\n");
        age(path);
        break;
    case Holder::MissingFolder:
        path = dir.filePath(QStringLiteral("gone/tallowmere.lock"));
        break;
    }
#ifdef Q_OS_LINUX
    if (otherUsersLock) {
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chown(name.constData(), AsPlainUser::kOtherUser, AsPlainUser::kOtherUser), 0);
        QCOMPARE(::chmod(name.constData(), 0644), 0);
    }
    if (otherUsersProcess) {
        // The rows are about a player who cannot see which program another
        // user's process runs.
        const AsPlainUser player;
        const qint64 pid = (copy ? copy : stranger)->processId();
        QVERIFY(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).isEmpty());
    }
#endif
    const QByteArray before = readFile(path);

    FolderLock lock;
    {
#ifdef Q_OS_LINUX
        const AsPlainUser player;
#endif
        QCOMPARE(lock.take(path), expected);
    }
    QCOMPARE(lock.isHeld(), expected == FolderLock::Outcome::Taken);
    if (expected == FolderLock::Outcome::Blocked) {
        QCOMPARE(lock.blocker(), blocker);
        if (blocker == FolderLock::Blocker::OtherMachine)
            QCOMPARE(lock.blockerHost(), expectedHost);
        // What is in the way stays exactly as it was, for the player to judge.
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(readFile(path), before);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".rmlock")));
    }
    if (expected == FolderLock::Outcome::Taken) {
        // The file now names this process, which a later copy checks, and
        // this boot, which a copy after a restart checks (Windows has no
        // boot id: there Qt writes an empty line).
        qint64 pid = 0;
        QVERIFY(QLockFile(path).getLockInfo(&pid, nullptr, nullptr));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        const QList<QByteArray> lines = readFile(path).split('\n');
        QVERIFY(lines.size() > 4);
        QCOMPARE(lines[4], QSysInfo::bootUniqueId());
        lock.release();
        QVERIFY(!QFile::exists(path));
    } else if (expected == FolderLock::Outcome::HeldElsewhere) {
        // The holder's lock is left exactly as it was.
        QCOMPARE(readFile(path), before);
    }

    if (copy && copy->state() == QProcess::Running) {
        copy->closeWriteChannel();
        QVERIFY(copy->waitForFinished());
        QCOMPARE(copy->exitCode(), 0);
        QVERIFY(!QFile::exists(path));
    }
    if (stranger) {
        stranger->closeWriteChannel();
        QVERIFY(stranger->waitForFinished());
        QCOMPARE(stranger->exitCode(), 0);
    }
}

void FolderLockTest::releaseHandsTheFolderToTheNextCopy() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tallowmere.lock"));
    FolderLock first;
    FolderLock second;
    QCOMPARE(first.take(path), FolderLock::Outcome::Taken);
    // Loading the same folder again within one run keeps the lock.
    QCOMPARE(first.take(path), FolderLock::Outcome::Taken);
    QVERIFY(first.isHeld());
    QCOMPARE(second.take(path), FolderLock::Outcome::HeldElsewhere);
    first.release();
    QVERIFY(!first.isHeld());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(second.take(path), FolderLock::Outcome::Taken);
    QCOMPARE(first.take(path), FolderLock::Outcome::HeldElsewhere);
}

void FolderLockTest::unavailableLockSaysTheSystemsReason_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("error");
    QTest::newRow("no such folder") << false << ENOENT;
    QTest::newRow("a folder this user may not write in") << true << EACCES;
}

void FolderLockTest::unavailableLockSaysTheSystemsReason() {
#ifndef Q_OS_UNIX
    QSKIP("A folder that its user may not write in is made with POSIX modes.");
#else
    QFETCH(bool, folderExists);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("game"));
    if (folderExists) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("game")));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    const QString path = folder + QStringLiteral("/tallowmere.lock");

    FolderLock lock;
    {
#ifdef Q_OS_LINUX
        const AsPlainUser player;
#endif
        QCOMPARE(lock.take(path), FolderLock::Outcome::Unavailable);
    }
    QCOMPARE(lock.reason(), QString::fromLocal8Bit(::strerror(error)));
    QVERIFY(!QFileInfo::exists(path));
    if (folderExists)
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
#endif
}

QTEST_GUILESS_MAIN(FolderLockTest)
#include "tst_folderlock.moc"
