// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/undofile.h"

#include "core/serverlist/entryblocks.h"
#include "core/text/atomicfile.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QFile>

namespace {

// Reads and writes the undo file's sections, each made of a header line, entry blocks and a
// closing line, all written through writeSection. writeSnapshot replaces the whole file through
// AtomicFile, so only the undo section remains, while appendRedo adds to the existing file and
// trims it back on failure. readUndo takes the first line as the undo header, while readNewestRedo
// scans every line for redo headers. Both report read errors by writing through the caller's error
// pointer without a null check, so callers pass a valid one.
FileResult writeSection(QIODevice &file, const char *header, const ServerEntries &entries) {
    LineWriter out(&file);
    out.writeLine(header);
    EntryBlocks::write(out, entries);
    out.writeLine("@End of file");
    // The path is left empty here; each caller wraps the reason again with its own path.
    if (!out.ok())
        return FileResult::failure(QString(), out.errorString());
    return FileResult::success();
}

} // namespace

namespace UndoFile {

FileResult writeSnapshot(const QString &path, const ServerEntries &entries) {
    // Written whole and then put in place, so a failed write leaves the
    // previous snapshot rather than half of a new one.
    AtomicFile file(path, AtomicFile::Durability::Scratch);
    // A failure to open already comes as a FileResult and is returned as it is.
    if (const FileResult opened = file.open(); !opened)
        return opened;
    if (const FileResult written = writeSection(file.file(), "*Undo buffer", entries); !written)
        return FileResult::failure(path, written.reason);
    return file.commit();
}

FileResult appendRedo(const QString &path, const ServerEntries &entries) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return FileResult::failure(path, file.errorString());
    // With Append, the size at opening is where the new section begins: a 120-byte file gives
    // oldSize 120, and a failed write is cut back to those 120 bytes.
    const qint64 oldSize = file.size();
    FileResult result = writeSection(file, "*Redo buffer", entries);
    if (!result) {
        // Never leave half a section behind: a later Redo would read it.
        file.resize(oldSize);
        return FileResult::failure(path, result.reason);
    }
    // The flush result is checked as well, and a failure there trims the file back the same way.
    if (!file.flush()) {
        file.resize(oldSize);
        return FileResult::failure(path, file.errorString());
    }
    return FileResult::success();
}

Section readUndo(const QString &path, FileResult *error) {
    Section section;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = FileResult::failure(path, file.errorString());
        return section;
    }
    LineReader in(&file);
    QByteArray first;
    // A missing first line, or one not beginning with "*U", returns found false; error is set only
    // when the reader itself failed, not for a foreign header.
    if (!in.readLine(first) || !first.startsWith("*U")) {
        if (in.hasError())
            *error = FileResult::failure(path, in.errorString());
        return section;
    }
    const EntryBlocks::ReadResult read = EntryBlocks::read(in);
    if (in.hasError())
        *error = FileResult::failure(path, in.errorString());
    // found is true once the header matched, however the blocks then ended; complete and error
    // tell a partial read apart.
    section.found = true;
    section.complete = read.complete;
    section.entries = read.entries;
    return section;
}

Section readNewestRedo(const QString &path, FileResult *error) {
    Section section;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = FileResult::failure(path, file.errorString());
        return section;
    }
    LineReader in(&file);
    QByteArray line;
    // Each "*R" line starts the section over, so with three redo sections the third one's entries
    // are returned.
    while (in.readLine(line)) {
        if (!line.startsWith("*R"))
            continue;
        const EntryBlocks::ReadResult read = EntryBlocks::read(in);
        section.found = true;
        section.complete = read.complete;
        section.entries = read.entries;
    }
    if (in.hasError())
        *error = FileResult::failure(path, in.errorString());
    return section;
}

} // namespace UndoFile
