#pragma once

#include "serverlist/serverentry.h"
#include "text/fileresult.h"

// Loading favsvrs.dat: the whole-file check and repair, and the split into
// the favourites (for the list) and everything else (for tempsvrs.dat, from
// which the file is rebuilt at exit).
namespace FavFile {

struct WholeCheck {
    FileResult result;
    // The file's last line is exactly "}".
    bool whole = false;
    bool empty = true;
    // The last byte ends a line (CR, or the LF of CR LF), so an appended line
    // starts on a line of its own.
    bool endsWithLineEnd = false;
};

WholeCheck checkWhole(const QString &favsPath);

// Appends a line "}" so that the file's last line is "}". When the file is
// not empty and its last line has no terminator, a CR LF goes first.
FileResult repair(const QString &favsPath, const WholeCheck &check);

struct SplitResult {
    FileResult result;
    ServerEntries favourites;
    // The hlversion of the last favourite block, or the given initial text
    // when the file holds no favourite.
    QString saveVersion;
    // Blocks that did not have the layout the reader needs; they were
    // carried over to the scratch file unchanged.
    int malformedBlocks = 0;
};

// Reads favsPath and writes tempPath: every line outside the server blocks
// except the lines that are exactly "}", and every block that is not a
// favourite, byte for byte. Favourite blocks become entries. tempPath is
// replaced only when the whole split succeeded.
SplitResult split(const QString &favsPath, const QString &tempPath, const QString &initialVersion);

// Rebuilds favsPath from tempPath and the entries: the carried-over lines
// (after a line "{" when they do not begin with one), one favourite block per
// entry, then "}". favsPath is replaced only once the new content is
// complete; on any failure it is left exactly as it was. When `backupPath` is
// given, the file being replaced is kept there first, written the same
// all-or-nothing way.
FileResult rebuild(const QString &favsPath, const QString &tempPath, const ServerEntries &entries,
                   const QString &saveVersion, const QString &backupPath = QString());

} // namespace FavFile
