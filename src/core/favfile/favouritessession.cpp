// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favouritessession.h"

#include "core/text/filechecks.h"

#include <QFile>

FolderLock::Outcome FavouritesSession::start(const QString &hlPath) {
    m_files = GameFiles::inFolder(hlPath);
    m_gamePath = GamePaths::inFolder(hlPath, QString::fromLatin1(GamePaths::kGame));
    m_loaded = false;
    return m_lock.take(GamePaths::inFolder(hlPath, QString::fromLatin1(GamePaths::kLock)));
}

bool FavouritesSession::hasGame() const {
    return QFile::exists(m_gamePath);
}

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

FavFile::OutsideChangeCheck FavouritesSession::checkOutsideChange() const {
    return FavFile::checkOutsideChange(m_files.favsPath, m_loadedFile);
}

FileResult FavouritesSession::save(Save how, const ServerEntries &rows) const {
    switch (how) {
    case Save::AsLoaded:
        return FavFile::rebuild(m_files.favsPath, m_files.tempPath, rows, m_saveVersion,
                                m_files.backupPath);
    case Save::AsLoadedOverDamage:
        // Without the copy (removed meanwhile) the old backup stays.
        return FavFile::rebuild(m_files.favsPath, m_files.tempPath, rows, m_saveVersion,
                                m_files.backupPath, m_files.loadedPath);
    case Save::Merged:
        return FavFile::rebuildMerged(m_files.favsPath, rows, m_loadedFile.favourites,
                                      m_saveVersion, m_files.backupPath);
    }
    return FileResult::success();
}

void FavouritesSession::finish() {
    if (m_loaded) {
        removeOwnFile(m_files.tempPath);
        removeOwnFile(m_files.loadedPath);
        removeOwnFile(m_files.undoPath);
    }
    m_loaded = false;
    // Nothing of this copy's is left in the folder: another copy may have it.
    m_lock.release();
}
