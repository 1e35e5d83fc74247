// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/text/contentfingerprint.h"
#include "core/text/fileresult.h"

// favsvrs.dat changed by another program while the list was open: the game
// rewrites the file when it exits, and a player may run both. The save tells
// whether the file is still the one that was loaded, and can merge what the
// other program added with the list.
namespace FavFile {

// What the load read, kept until the save.
struct LoadedFile {
    // False until a load has read the file.
    bool known = false;
    ContentFingerprint fingerprint;
    // The favourites of the file as loaded, before any change to the list.
    ServerEntries favourites;
};

enum class OutsideChange {
    None,       // the file holds exactly the bytes that were loaded
    Changed,    // the file holds other bytes, and is whole
    Damaged,    // the file holds other bytes, and is empty or cut short
    Vanished,   // no file is there any more
    Unreadable, // a file is there but cannot be read
};

struct OutsideChangeCheck {
    OutsideChange change = OutsideChange::None;
    // For Damaged: the file holds no byte at all.
    bool empty = false;
    // For Vanished and Unreadable: the file and the system's reason.
    FileResult result;
    // Every byte of the file as this check read it, for None, Changed and
    // Damaged: what the save may merge from or keep as the backup is this
    // file and no later one.
    ContentFingerprint fingerprint;

    // Whether another check saw the same file the same way.
    bool sameAs(const OutsideChangeCheck &other) const {
        return change == other.change && empty == other.empty && fingerprint == other.fingerprint;
    }
};

// Compares favsPath with what was loaded, byte for byte (by fingerprint). A
// file that changed is judged as the load judges it: one whose last line is
// not "}" was caught in the middle of a write (or emptied), and what it holds
// is no source of servers to keep.
OutsideChangeCheck checkOutsideChange(const QString &favsPath, const LoadedFile &loaded);

// The favourites of a merge: the list's rows, then every favourite of the
// file as it is now that the file did not hold at load and that is not
// listed, each once. "Held" and "listed" are the list's duplicate rule: the
// same address text and the same port text, whatever the name. So a
// favourite that the user removed from the list stays removed, one that the
// other program renamed keeps the list's name, and one that both added is
// there once.
ServerEntries mergedFavourites(const ServerEntries &rows, const ServerEntries &loadedFavourites,
                               const ServerEntries &fileFavourites);

// Rebuilds favsPath from the file as it is now: its lines and the servers
// that are not favourites as it now holds them (split as at load), then
// one favourite block per entry of mergedFavourites(), then "}". Written
// the same all-or-nothing way as rebuild(), with the same backup.
// With `expected`, the file is merged from (and kept as the backup) only
// when it still holds exactly those bytes; otherwise nothing is written and
// the result says it changed meanwhile.
FileResult rebuildMerged(const QString &favsPath, const ServerEntries &rows,
                         const ServerEntries &loadedFavourites, const QString &saveVersion,
                         const QString &backupPath = QString(),
                         const ContentFingerprint *expected = nullptr);

} // namespace FavFile
