#pragma once

#include <QString>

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
// Present while a copy of the program has the folder's favourites open.
inline constexpr char kLock[] = "tallowmere.lock";

// favsvrs.bak in the folder of `favsPath`.
QString backupFor(const QString &favsPath);

// The folder as it is stored: native separators, no trailing separator.
QString storedForm(const QString &folder);

} // namespace GamePaths
