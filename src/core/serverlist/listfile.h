// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/text/fileresult.h"

// List files, the program's own export format: a header line, one entry
// block per row, "@End of file". An import checks only that the first line
// begins with "*".
namespace ListFile {

// The header's wording, "sever" included, is what every exported file has
// carried; it stays as it is.
inline constexpr char kHeader[] =
    "*This is the start of a sever list export file, created by the Tallowmere";

// Writes the whole file and only then puts it in place, so a failed export
// never leaves half a file and an existing file survives it.
FileResult write(const QString &path, const ServerEntries &entries);

struct Read {
    enum class Outcome {
        // Every block was read.
        Whole,
        // A block was cut short by the end of the file; `entries` holds the
        // blocks before it.
        CutShort,
        // The first line does not begin with "*".
        NotAListFile,
        // The file could not be opened or read (`result` says why), or is
        // empty.
        Nothing,
    };
    Outcome outcome = Outcome::Nothing;
    ServerEntries entries;
    // Why the file could not be opened or read; success for every other
    // outcome, an empty file included.
    FileResult result;
};

// Reads a list file whole, duplicates and all; what to keep is the import's
// to decide.
Read read(const QString &path);

} // namespace ListFile
