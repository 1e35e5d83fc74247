// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/text/contentfingerprint.h"
#include "core/text/fileresult.h"

class LineReader;
class LineWriter;

// favsvrs.dat as a whole: at load, the whole-file check and repair and the
// split into the favourites (for the list) and everything else (for
// tempsvrs.dat); at save, the rebuild from tempsvrs.dat and the list.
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
    // Every byte of the file as it was read, to tell at save whether another
    // program has changed it since.
    ContentFingerprint fingerprint;
};

// Reads favsPath and writes tempPath: every line outside the server blocks
// except the lines that would end the list early, and every block that is
// not a favourite, byte for byte. Favourite blocks become entries. When
// `loadedCopyPath` is given, the bytes read are also copied there. The files
// are replaced only when the whole split succeeded.
//
// Blocks are read by matching braces, as the game reads them: the "{" after
// a server line opens its block (a line that does not begin with one gets an
// opening line of its own), and a line "{" or "}" (after any TABs or spaces)
// opens or closes one level, so the block ends where the level its opening
// line opened is closed. A line that is exactly "}" is the file's own
// closing brace only when it is the file's last line; a block that reaches
// it was cut short. What the carried-over lines open, they close: a block
// cut short gets closing lines of its own, and the loose closing lines
// between blocks that would end the list for the game are not carried, so
// the favourites that the save puts after these lines are part of the list.
// What an interrupted write left of the last line (part of a value, a key
// without its value, the start of a server line) is not carried: the game
// would pair it with the lines after it. A favourite cut short after its
// favourite line is one to the game and so becomes an entry; one whose
// server cannot be read goes with the cut.
SplitResult split(const QString &favsPath, const QString &tempPath, const QString &initialVersion,
                  const QString &loadedCopyPath = QString());

// The split itself, from lines to lines, without the fingerprint. With `openingBrace`, the
// carried-over lines written to `out` begin with the line "{" the game needs (the file's own first
// line when it is one, else one added); without it they begin as the file does and rebuild() adds
// the line. The result's `result` is not set.
SplitResult splitLines(LineReader &in, LineWriter &out, const QString &initialVersion,
                       bool openingBrace);

// Rebuilds favsPath from tempPath and the entries: the carried-over lines
// (after a line "{" when they do not begin with one), one favourite block per
// entry, then "}". favsPath is replaced only once the new content is
// complete; on any failure it is left exactly as it was. When `backupPath` is
// given, the file being replaced (or `backupSource`, when given and present)
// is kept there first, written the same all-or-nothing way.
// With `expected`, the backup is kept only when the file it is taken from
// holds exactly those bytes; otherwise nothing is written and the result
// says the file changed meanwhile.
FileResult rebuild(const QString &favsPath, const QString &tempPath, const ServerEntries &entries,
                   const QString &saveVersion, const QString &backupPath = QString(),
                   const QString &backupSource = QString(),
                   const ContentFingerprint *expected = nullptr);

} // namespace FavFile
