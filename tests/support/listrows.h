// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/entryblocks.h"
#include "core/serverlist/serverentry.h"
#include "ui/serverlist/serverlistmodel.h"

// Rows that a test puts into the list model or takes out of it as entry
// blocks, straight on the model: the program itself changes the list only
// through ListCommands and keeps its blocks in UndoFile and ListFile.

// Adds the entry as the new last row, a row of its own for the view.
inline void appendEntry(ServerListModel &list, const ServerEntry &entry) {
    list.insertEntry(list.entryCount(), entry);
}

inline void writeBlocks(const ServerListModel &list, LineWriter &out) {
    EntryBlocks::write(out, list.entries());
}

// Appends the entry blocks read from `in`, one row at a time, so that the
// list's duplicate test sees the rows added earlier in the same read. With
// `skipDuplicates` an entry already listed is dropped. False when a block
// was cut short; the rows read before it stay.
inline bool readBlocks(ServerListModel &list, LineReader &in, bool skipDuplicates) {
    const EntryBlocks::ReadResult read = EntryBlocks::read(in);
    for (const ServerEntry &entry : read.entries) {
        if (!skipDuplicates || !list.isListed(entry.address, entry.port))
            appendEntry(list, entry);
    }
    return read.complete;
}
