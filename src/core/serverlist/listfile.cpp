// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/listfile.h"

#include "core/serverlist/entryblocks.h"
#include "core/text/atomicfile.h"
#include "core/text/filechecks.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QFile>

namespace ListFile {

// Writes and reads the export list file. write puts the entry blocks between the header and the
// closing line inside writeWholeFile. read checks the first line, hands the rest to
// EntryBlocks::read and maps its report to an outcome. A reader error partway keeps the blocks
// read so far, with the failure in result.
FileResult write(const QString &path, const ServerEntries &entries) {
    // A file marked read-only is refused before writeWholeFile is called, so its content is never
    // touched.
    if (isMarkedReadOnly(path))
        return readOnlyFailure(path);
    return writeWholeFile(path, AtomicFile::Durability::Durable, [&entries](LineWriter &out) {
        out.writeLine(kHeader);
        EntryBlocks::write(out, entries);
        out.writeLine("@End of file");
    });
}

Read read(const QString &path) {
    Read result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.result = FileResult::failure(path, file.errorString());
        return result;
    }
    LineReader in(&file);
    QByteArray first;
    // With no first line, an empty file keeps outcome Nothing and a success result; only a reader
    // error records a failure.
    if (!in.readLine(first)) {
        if (in.hasError())
            result.result = FileResult::failure(path, in.errorString());
        return result;
    }
    // Only the first character is tested, so any file starting with "*" is read as a list, an undo
    // file's "*Undo buffer" included.
    if (!first.startsWith('*')) {
        result.outcome = Read::Outcome::NotAListFile;
        return result;
    }
    EntryBlocks::ReadResult blocks = EntryBlocks::read(in);
    if (in.hasError())
        result.result = FileResult::failure(path, in.errorString());
    result.entries = std::move(blocks.entries);
    result.outcome = blocks.complete ? Read::Outcome::Whole : Read::Outcome::CutShort;
    return result;
}

} // namespace ListFile
