// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/listfile.h"

#include "core/serverlist/entryblocks.h"
#include "core/text/atomicfile.h"
#include "core/text/filechecks.h"
#include "core/text/linewriter.h"

namespace ListFile {

FileResult write(const QString &path, const ServerEntries &entries) {
    if (isMarkedReadOnly(path))
        return FileResult::failure(path, QStringLiteral("The file is read-only."));
    return writeWholeFile(path, AtomicFile::Durability::Durable, [&entries](LineWriter &out) {
        out.writeLine(kHeader);
        EntryBlocks::write(out, entries);
        out.writeLine("@End of file");
    });
}

} // namespace ListFile
