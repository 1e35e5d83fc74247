// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a game folder to one copy of the program at a time. The scratch file
// and the undo buffer in the folder belong to the copy that loaded it; a
// second copy would rewrite them under the first one's feet, and the first
// one's close would delete them under the second's.
class FolderLock {
public:
    enum class Outcome {
        // This copy holds the folder until release() or its end.
        Taken,
        // Another copy that is still running on this machine holds the
        // folder.
        HeldElsewhere,
        // A lock file is in the way that this copy can neither judge nor
        // take over; blocker() says why. Another copy may or may not run.
        Blocked,
        // No lock can be made there (a read-only or missing folder, a full
        // disk): the caller goes on without one. reason() says why.
        Unavailable,
    };

    // Why a lock file could not be judged or taken over.
    enum class Blocker {
        None,
        // Something other than a file has the lock's name: a folder.
        NotAFile,
        // The lock file cannot be read, so its owner is unknown.
        Unreadable,
        // It names a copy on another computer (a game folder on a shared
        // drive), whose processes this copy cannot see: another name, or
        // the same name with another machine id.
        OtherMachine,
        // Its copy no longer runs, but the folder does not let this user
        // remove the file (written by another user, in a folder that keeps
        // other users' files).
        CannotRemove,
    };

    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock file at `lockPath`. A lock left by a copy that no
    // longer runs on this machine (killed, crashed, or before a restart of
    // the machine, whatever program has its process id now) is taken over,
    // whoever wrote it, where the folder lets this user remove it. Taking
    // the lock already held is no change.
    Outcome take(const QString &lockPath);
    // After take() gave Blocked: why, and for OtherMachine, the computer's
    // name as the lock gives it.
    Blocker blocker() const { return m_blocker; }
    QString blockerHost() const { return m_blockerHost; }
    // After take() gave Unavailable: the system's reason, as it words it.
    QString reason() const { return m_reason; }
    // Gives the folder up, deleting the lock file. Nothing when not held.
    void release();
    bool isHeld() const;

private:
    std::unique_ptr<QLockFile> m_file;
    QString m_path;
    Blocker m_blocker = Blocker::None;
    QString m_blockerHost;
    QString m_reason;
};
