// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favouritessession.h"

#include "core/text/filechecks.h"

#include <QFile>

FolderLock::Outcome FavouritesSession::start(const QString &hlPath) {
    // The paths are set even when the lock cannot be taken; the caller learns the outcome from the
    // return value.
    m_files = GameFiles::inFolder(hlPath);
    m_gamePath = GamePaths::inFolder(hlPath, QString::fromLatin1(GamePaths::kGame));
    m_loaded = false;
    return m_lock.take(GamePaths::inFolder(hlPath, QString::fromLatin1(GamePaths::kLock)));
}

bool FavouritesSession::hasGame() const {
    return QFile::exists(m_gamePath);
}

// On failure the earlier version, fingerprint and favourites stay, which is what lets
// goOnFromSaved() fail without losing the session's state.
FavFile::SplitResult FavouritesSession::load(const QString &initialVersion) {
    FavFile::SplitResult split =
        FavFile::split(m_files.favsPath, m_files.tempPath, initialVersion, m_files.loadedPath);
    if (split.result) {
        m_saveVersion = split.saveVersion;
        m_loadedFile = {true, split.fingerprint, split.favourites};
        m_loaded = true;
    }
    return split;
}

// Before any successful load, `m_loadedFile` holds a default fingerprint and no favourites.
FavFile::OutsideChangeCheck FavouritesSession::checkOutsideChange() const {
    return FavFile::checkOutsideChange(m_files.favsPath, m_loadedFile);
}

FavouritesSession::SaveOutcome
FavouritesSession::save(Save how, const ServerEntries &rows,
                        const FavFile::OutsideChangeCheck &checked) const {
    SaveOutcome outcome;
    switch (how) {
    case Save::AsLoaded:
        // Passing the check's fingerprint means the replaced file is kept as the backup only if it
        // is still the file that check saw.
        outcome.result = FavFile::rebuild(m_files.favsPath, m_files.tempPath, rows, m_saveVersion,
                                          m_files.backupPath, QString(), &checked.fingerprint);
        break;
    case Save::AsLoadedOverDamage: {
        // The backup is the file as loaded, from the copy made then. Without
        // the copy (removed meanwhile), or with a copy that is no longer
        // those bytes, the old backup stays.
        if (!QFile::exists(m_files.loadedPath)) {
            // No loaded copy: the file is saved without touching the backup.
            outcome.result =
                FavFile::rebuild(m_files.favsPath, m_files.tempPath, rows, m_saveVersion);
            break;
        }
        outcome.result =
            FavFile::rebuild(m_files.favsPath, m_files.tempPath, rows, m_saveVersion,
                             m_files.backupPath, m_files.loadedPath, &m_loadedFile.fingerprint);
        // Only a changed copy leads to the retry without a backup; any other failure is returned
        // as it is.
        if (!outcome.result && outcome.result.changedMeanwhile) {
            outcome.oldBackupKept = true;
            outcome.result =
                FavFile::rebuild(m_files.favsPath, m_files.tempPath, rows, m_saveVersion);
        }
        break;
    }
    case Save::Merged:
        outcome.result =
            FavFile::rebuildMerged(m_files.favsPath, rows, m_loadedFile.favourites, m_saveVersion,
                                   m_files.backupPath, &checked.fingerprint);
        break;
    }
    return outcome;
}

QStringList FavouritesSession::finish() {
    QStringList left;
    // Scratch files are removed only after a successful load; the lock is released either way.
    if (m_loaded) {
        for (const QString &scratch : {m_files.tempPath, m_files.loadedPath, m_files.undoPath}) {
            if (!removeOwnFile(scratch))
                left.append(scratch);
        }
    }
    m_loaded = false;
    // Nothing of this copy's is left in the folder: another copy may have it.
    m_lock.release();
    return left;
}
