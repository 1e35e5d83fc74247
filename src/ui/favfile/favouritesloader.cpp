// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/favfile/favouritesloader.h"

#include "core/favfile/favfileformat.h"
#include "core/favfile/favouritesfile.h"
#include "core/favfile/folderlock.h"
#include "core/favfile/gamepaths.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "ui/common/globaliserer.h"
#include "ui/common/messages.h"
#include "ui/common/userdialogs.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A lock file that this copy cannot judge: it must not claim that another
// copy runs, and the player needs to know which file to remove if none does.
QString blockedLockMessage(const FolderLock &lock, const QString &folder) {
    QString why;
    // None shares its wording with CannotRemove, so every Blocker value gets a reason and %1 is
    // always filled.
    switch (lock.blocker()) {
    case FolderLock::Blocker::NotAFile:
        why = QCoreApplication::translate("FavouritesLoader", "it is a folder, not a file");
        break;
    case FolderLock::Blocker::Unreadable:
        why = QCoreApplication::translate("FavouritesLoader", "it cannot be read");
        break;
    case FolderLock::Blocker::OtherMachine:
        why = QCoreApplication::translate("FavouritesLoader",
                                          "it was made by a copy on another computer (%1)")
                  .arg(lock.blockerHost());
        break;
    case FolderLock::Blocker::CannotRemove:
    case FolderLock::Blocker::None:
        why = QCoreApplication::translate("FavouritesLoader",
                                          "the copy that made it no longer runs, but this user "
                                          "may not remove it");
        break;
    }
    // Both placeholders are filled by one arg() call, so a % in the reason or the folder cannot be
    // read as a further placeholder.
    return QCoreApplication::translate(
               "FavouritesLoader",
               "The Tallowmere cannot tell whether another copy has the favourites in this "
               "folder open: the lock file tallowmere.lock is in the way, and %1. So that no "
               "two copies edit the same favourites, this copy will now close.\n\n"
               "If no other copy of The Tallowmere is running (on this computer, or on "
               "another one that shares the folder), delete tallowmere.lock from this folder "
               "and start again:\n\n%2")
        .arg(why, folder);
}

LoadOutcome load(Globaliserer &g, ServerListModel &list, UserDialogs &dialogs, QWidget *window) {
    SettingsStore settings;
    FavouritesSession &favourites = g.favourites;

    // Before anything in the folder is read or written: while another copy
    // edits these favourites, this one must leave every file there alone.
    // Where no lock can be made at all, the messages below say what cannot
    // be written.
    const FolderLock::Outcome locked = favourites.start(settings.read(Setting::HLPath));
    // A lock held by another copy, or one this copy cannot judge, ends the load. Every other
    // outcome goes on to the checks below.
    if (locked == FolderLock::Outcome::HeldElsewhere || locked == FolderLock::Outcome::Blocked) {
        // The window is hidden and the warning has no parent, so the user sees only the message
        // before the caller ends the program.
        window->hide();
        // The absolute folder of favsvrs.dat, in native separators, is where the user must look
        // for tallowmere.lock.
        const QString folder =
            QDir::toNativeSeparators(QFileInfo(favourites.files().favsPath).absolutePath());
        warn(dialogs, nullptr,
             locked == FolderLock::Outcome::HeldElsewhere
                 ? QCoreApplication::translate(
                       "FavouritesLoader",
                       "The favourites in this folder are already open in another copy of "
                       "The Tallowmere. Only one copy at a time can edit them, so this copy "
                       "will now close.\n\n") +
                       folder
                 : blockedLockMessage(favourites.lock(), folder));
        // openit starts no undo file for this outcome, so nothing is written in a folder another
        // copy holds.
        return LoadOutcome::AlreadyOpen;
    }

    // With the game check on and no game found, FirstRun is written and synced at once, so the
    // next start begins with configuration again.
    if (settings.read(Setting::CheckforHLexe) && !favourites.hasGame()) {
        warn(dialogs, window,
             QCoreApplication::translate(
                 "FavouritesLoader", "Can't find an HL executable. FirstRun will now be set to 1, "
                                     "so you can reconfigure at restart."));
        settings.write(Setting::FirstRun, true);
        settings.sync();
        return LoadOutcome::Closing;
    }

    const FavFile::WholeCheck check = favourites.checkWhole();
    // A false result means the file could not be checked at all; `whole` then tells nothing, so
    // the load stops with an empty list.
    if (!check.result) {
        warn(dialogs, window,
             describeFileFailure(
                 QCoreApplication::translate("FavouritesLoader",
                                             "Looks as if somefings gorn wrong! Bugger. "
                                             "Check preferences and try again."),
                 check.result));
        return LoadOutcome::NotLoaded;
    }

    if (!check.whole) {
        // A file that is not whole is repaired only where the setting allows it. Otherwise the
        // program closes before repair() is called, so the file is not touched.
        if (!settings.read(Setting::Attemptrepair)) {
            warn(dialogs, window,
                 QCoreApplication::translate(
                     "FavouritesLoader",
                     "It seems this program crashed previously, damaging your "
                     "favsvrs.dat file. You have chosen not to allow repair. The "
                     "program will now close."));
            return LoadOutcome::Closing;
        }
        warn(dialogs, window,
             QCoreApplication::translate("FavouritesLoader",
                                         "It seems this program crashed previously, damaging your "
                                         "favsvrs.dat file. The file will now be repaired."));
        // The check found above is handed on to repair().
        const FileResult repaired = favourites.repair(check);
        // A failed repair gives NotLoaded, as a failed check does: the list stays empty, but undo
        // is still started for the folder.
        if (!repaired) {
            warn(dialogs, window,
                 describeFileFailure(QCoreApplication::translate(
                                         "FavouritesLoader",
                                         "The favourites file could not be repaired, so it was "
                                         "not loaded and will not be saved."),
                                     repaired));
            return LoadOutcome::NotLoaded;
        }
    }

    const FavFile::SplitResult split = favourites.load(settings.read(Setting::HLVersion));
    // Nothing is appended unless the split succeeded, so a failed load adds no rows from the file.
    if (!split.result) {
        warn(dialogs, window,
             describeFileFailure(QCoreApplication::translate(
                                     "FavouritesLoader",
                                     "The favourites could not be loaded, so the list is empty "
                                     "and favsvrs.dat will be left as it is."),
                                 split.result));
        return LoadOutcome::NotLoaded;
    }
    list.appendEntries(split.favourites);
    return LoadOutcome::Loaded;
}

} // namespace

LoadOutcome openit(Globaliserer &g, ServerListModel &list, UndoBuffer &undo, UserDialogs &dialogs,
                   QWidget *window) {
    // load() returns at its first stopping point. The undo path is read afterwards, from the files
    // the session settled on during the load.
    const LoadOutcome outcome = load(g, list, dialogs, window);
    // Loaded or not, the list changes from here on go through the undo file
    // of the folder the load chose.
    const QString undoPath = g.favourites.files().undoPath;
    // Loaded starts undo with startFromLoaded and NotLoaded with startFrom. Closing and
    // AlreadyOpen start neither, so the folder's undo file is left alone.
    if (outcome == LoadOutcome::Loaded)
        undo.startFromLoaded(undoPath);
    else if (outcome == LoadOutcome::NotLoaded)
        undo.startFrom(undoPath);
    return outcome;
}
