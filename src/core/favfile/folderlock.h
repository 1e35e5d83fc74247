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
        // Another copy that is still running holds the folder.
        HeldElsewhere,
        // No lock can be made there (a read-only or missing folder, a full
        // disk): the caller goes on without one.
        Unavailable,
    };

    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock file at `lockPath`. A lock left by a copy that no
    // longer runs (killed, crashed, or before a restart of the machine) is
    // taken over. Taking the lock already held is no change.
    Outcome take(const QString &lockPath);
    // Gives the folder up, deleting the lock file. Nothing when not held.
    void release();
    bool isHeld() const;

private:
    std::unique_ptr<QLockFile> m_file;
    QString m_path;
};
