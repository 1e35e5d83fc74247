// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/contentfingerprint.h"
#include "core/text/fileresult.h"

#include <QFile>
#include <QString>

#include <functional>
#include <optional>

class LineWriter;

// A file written whole beside its target ("<target>.part") and then renamed
// over it, so the target is always either the old file or the complete new
// one, even if the program is killed half-way. A target that is a symbolic
// link is written through: the new file is made beside the file the link
// points to and replaces that file, and the link stays as it was.
class AtomicFile {
public:
    enum class Durability {
        // The program's own scratch files (tempsvrs.dat, the undo buffer):
        // they only matter while the program runs, so the data is not forced
        // to the disk, which would cost more than writing it.
        Scratch,
        // Files the user or the game keeps: forced to the disk before the
        // rename, so a power cut cannot leave an empty file in their place.
        Durable,
    };

    AtomicFile(const QString &target, Durability durability);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Starts an empty new file, opened for unbuffered writing.
    FileResult open();
    // Starts the new file as a copy of `source` (done by the system, without
    // passing the bytes through the program), opened to append.
    FileResult openAsCopyOf(const QString &source);

    QFile &file() { return m_part; }

    // Puts the new file in place. The new file takes the old one's
    // permissions.
    FileResult commit();
    // Drops the new file; the target stays as it was.
    void cancel();

private:
    QString m_target;
    // The file the target's links lead to, which is the one replaced.
    QString m_final;
    Durability m_durability;
    QFile m_part;
    bool m_done = false;
};

// Writes a whole file through `write` and puts it in place, as AtomicFile
// does: the file at `path` is the old one or the complete new one.
FileResult writeWholeFile(const QString &path, AtomicFile::Durability durability,
                          const std::function<void(LineWriter &)> &write);

// The fingerprint of every byte of the file, or nothing when it cannot be
// opened or read; `why` then gets the system's reason.
std::optional<ContentFingerprint> fingerprintOf(const QString &path, QString *why = nullptr);

// Makes `backupPath` hold the current content of `path`: a hard link to the
// file (the one its symbolic links lead to) where the file system allows it
// (the save then replaces that file by a rename, so the hard link keeps the
// old content without a copy), else a copy. Either way `backupPath` is
// replaced in one step by a plain file. With `expected`, the backup is kept
// only when the file taken holds exactly those bytes; otherwise the old
// backup stays and the result says the file changed meanwhile.
FileResult keepBackup(const QString &path, const QString &backupPath,
                      const ContentFingerprint *expected = nullptr);
