// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

class LineReader;
class LineWriter;

// The entry block, the text form of one entry in the undo buffer and in list
// files: the four lines "{", address, port, name, with no closing line.
namespace EntryBlocks {

// Writes one block per entry, in order. A CR inside a text would split its
// line and shift every field after it, so it is written as a space.
void write(LineWriter &out, const ServerEntries &entries);

struct ReadResult {
    ServerEntries entries;
    // False when a block was cut short by the end of the file or the file
    // could not be read; `entries` then holds the blocks read before it.
    bool complete = true;
};

// Reads blocks until a line that begins with "@" (consumed) or the end of the
// file. Lines that are neither "{" nor begin with "@" are passed over; the
// three lines after a "{" are the fields, whatever they hold.
ReadResult read(LineReader &in);

} // namespace EntryBlocks
