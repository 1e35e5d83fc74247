// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/favfile/favouritesfile.h"
#include "core/favfile/favouritesmerge.h"
#include "core/favfile/folderlock.h"
#include "core/favfile/gamepaths.h"

#include <QStringList>

// One run's hold on a game folder's favourites, from the load at start to the
// save at close: the folder's files, the lock that keeps other copies out,
// what the load read, and the save that puts the list back. The windows ask
// their questions between its steps and pass the answers on; every file
// decision is made here, where a test can reach it without a window.
class FavouritesSession {
public:
    // How the list is saved.
    enum class Save {
        // The servers that are not favourites as they were at load
        // (tempsvrs.dat), then the list. The backup is the file replaced.
        AsLoaded,
        // As AsLoaded, for a file that another program emptied or cut short
        // meanwhile: the backup is the file as it was loaded, not the
        // damaged one.
        AsLoadedOverDamage,
        // The servers that are not favourites as the file holds them now,
        // the list, then the favourites another program added. The backup
        // is the file replaced.
        Merged,
    };

    // Builds the paths of the folder's files and takes the folder's lock.
    // The paths stay fixed for the run, whatever folder is chosen later:
    // the favourites are saved where they were loaded from.
    FolderLock::Outcome start(const QString &hlPath);

    const GameFiles &files() const { return m_files; }
    const FolderLock &lock() const { return m_lock; }
    // hl.exe is in the folder.
    bool hasGame() const;

    FavFile::WholeCheck checkWhole() const { return FavFile::checkWhole(m_files.favsPath); }
    FileResult repair(const FavFile::WholeCheck &check) const {
        return FavFile::repair(m_files.favsPath, check);
    }
    // Splits the file: the favourites for the list, the rest into
    // tempsvrs.dat, and the file as read into the copy kept until close.
    // `initialVersion` is the version saved when the file holds no
    // favourite. On success the session is loaded.
    FavFile::SplitResult load(const QString &initialVersion);

    // The favourites were loaded: the save question is asked and files are
    // written at close.
    bool isLoaded() const { return m_loaded; }
    // The hlversion written into every saved favourite block.
    const QString &saveVersion() const { return m_saveVersion; }
    // The favourites of the file as loaded (or as saved last, see
    // goOnFromSaved()).
    const ServerEntries &loadedFavourites() const { return m_loadedFile.favourites; }

    // Whether favsvrs.dat is still what was loaded, and if not, how not.
    FavFile::OutsideChangeCheck checkOutsideChange() const;

    struct SaveOutcome {
        // On failure the file is as it was. `changedMeanwhile` there means
        // favsvrs.dat is no longer the file of the check: check and ask
        // again.
        FileResult result;
        // The copy made at load was changed by another program, so it is
        // not the file as loaded: favsvrs.bak was left as it was.
        bool oldBackupKept = false;
    };
    // Rebuilds favsvrs.dat from `rows` the way `how` says, for the file that
    // `checked` saw: nothing is merged from, or kept as the backup, that is
    // not that file.
    SaveOutcome save(Save how, const ServerEntries &rows,
                     const FavFile::OutsideChangeCheck &checked) const;
    // After a save while the run goes on (before the game starts, which
    // reads the file): the saved file is taken as if it had just been
    // loaded, split again into tempsvrs.dat and the copy as loaded, with
    // its own fingerprint and favourites. The favourites it holds that the
    // list lacks came in with a merge. On failure the session keeps what it
    // had, and the next save takes the file for one changed by another
    // program.
    FavFile::SplitResult goOnFromSaved() { return load(m_saveVersion); }
    // The run is over, saved or not: the scratch files go, and the folder
    // is left to the next copy. Gives the scratch files that could not be
    // removed and are left behind.
    QStringList finish();

private:
    GameFiles m_files;
    QString m_gamePath;
    FolderLock m_lock;
    bool m_loaded = false;
    QString m_saveVersion;
    FavFile::LoadedFile m_loadedFile;
};
