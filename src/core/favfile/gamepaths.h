// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Paths of the files in the game folder. The folder is stored without its
// trailing separator; a drive root is stored as "C:" on Windows and as an
// empty text elsewhere, so joining always puts exactly one separator between
// folder and name.
namespace GamePaths {

QString inFolder(const QString &hlPath, const QString &fileName);

inline constexpr char kFavourites[] = "favsvrs.dat";
inline constexpr char kScratch[] = "tempsvrs.dat";
inline constexpr char kUndo[] = "undofile.fud";
inline constexpr char kGame[] = "hl.exe";
// The copy of favsvrs.dat that each save keeps, beside it.
inline constexpr char kBackup[] = "favsvrs.bak";
// favsvrs.dat exactly as it was loaded, from load to close: when another
// program damages the file meanwhile, the save keeps this copy as the
// backup instead of the damaged file.
inline constexpr char kLoadedCopy[] = "loadedsvrs.dat";
// Present while a copy of the program has the folder's favourites open.
inline constexpr char kLock[] = "tallowmere.lock";

// favsvrs.bak in the folder of `favsPath`.
QString backupFor(const QString &favsPath);

// The folder as it is stored: native separators, no trailing separator.
QString storedForm(const QString &folder);

// The stored folder as a folder to open, for the file dialogs: the root,
// stored empty, is the separator alone, and a Windows drive "C:" is its root
// "C:\" (alone it would mean the drive's current folder).
QString dialogFolder(const QString &hlPath);

// The files that the game and this program keep in the folder:
// favsvrs.dat, tempsvrs.dat, undofile.fud, favsvrs.bak, the copy of the file
// as loaded and the lock that keeps the folder to one copy of the program.
QStringList keptFiles(const QString &hlPath);

} // namespace GamePaths

// The files of one game folder that the favourites are loaded from and saved
// to. Built once per start: a folder changed in Preferences takes effect at
// the next start, so the favourites are saved where they were loaded from.
struct GameFiles {
    QString favsPath;   // favsvrs.dat, the game's own file
    QString tempPath;   // tempsvrs.dat: what the list does not hold, from load to save
    QString undoPath;   // undofile.fud, the undo buffer
    QString backupPath; // favsvrs.bak, kept by every save
    QString loadedPath; // loadedsvrs.dat: favsvrs.dat as loaded, from load to save

    static GameFiles inFolder(const QString &hlPath);

    // Before the loader has built them.
    bool isEmpty() const { return favsPath.isEmpty(); }
};
