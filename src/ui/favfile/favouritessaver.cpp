// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/favfile/favouritessaver.h"

#include "core/favfile/favouritesfile.h"
#include "core/favfile/favouritesmerge.h"
#include "core/favfile/gamepaths.h"
#include "ui/common/globaliserer.h"
#include "ui/common/messages.h"
#include "ui/common/userdialogs.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <optional>

namespace {

// Said before a question asked again because favsvrs.dat changed while the
// last one was open (the game finishing or starting a write meanwhile).
QString changedAgainNote() {
    return QCoreApplication::translate(
               "FavouritesSaver",
               "favsvrs.dat changed again while the last question was open. This is what it "
               "holds now.") +
           QStringLiteral("\n\n");
}

// The game rewrites favsvrs.dat when it exits, so a player who runs both
// would lose what the game wrote if the list simply replaced the file. The
// merge keeps both and is what Enter chooses.
QMessageBox::StandardButton askAboutOutsideChange(UserDialogs &dialogs, QWidget *window,
                                                  const GameFiles &files, bool again) {
    const QString text =
        (again ? changedAgainNote() : QString()) +
        QCoreApplication::translate(
            "FavouritesSaver",
            "favsvrs.dat has been changed by another program since The Tallowmere loaded it "
            "(the game rewrites it when it exits):\n\n%1\n\n"
            "Yes: merge. The servers that are not favourites are kept as the file now holds "
            "them, and the favourites that were added to it are kept after yours.\n"
            "No: save your list with the servers that are not favourites as they were when "
            "The Tallowmere loaded the file; what the other program changed is left out.\n"
            "Cancel: go back to the list without saving.\n\n"
            "Whichever you save, the file as it is now is kept in favsvrs.bak.")
            .arg(QDir::toNativeSeparators(files.favsPath));
    return dialogs.message(window, UserDialogs::Icon::Warning,
                           QCoreApplication::translate("FavouritesSaver", "Warning:"), text,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

// A file emptied or cut short under us (the game killed while it wrote, a
// full disk) holds no servers worth merging. What was loaded is still whole
// in tempsvrs.dat and in the copy made at load, so saving from those loses
// nothing, and Enter does that.
QMessageBox::StandardButton askAboutDamagedFile(UserDialogs &dialogs, QWidget *window,
                                                const GameFiles &files, bool empty, bool again) {
    const QString what =
        (again ? changedAgainNote() : QString()) +
        (empty ? QCoreApplication::translate("FavouritesSaver",
                                             "favsvrs.dat is now empty: another program emptied "
                                             "it since The Tallowmere loaded it.")
               : QCoreApplication::translate(
                     "FavouritesSaver",
                     "favsvrs.dat is damaged: another program changed it since The Tallowmere "
                     "loaded it, and its last line is not \"}\", so it was cut short."));
    const QString text =
        what + QStringLiteral("\n\n%1\n\n").arg(QDir::toNativeSeparators(files.favsPath)) +
        QCoreApplication::translate(
            "FavouritesSaver",
            "Yes: save your list with the servers that are not favourites as they were when "
            "The Tallowmere loaded the file. favsvrs.bak then keeps the file as it was loaded; "
            "the damaged file is not kept.\n"
            "Cancel: go back to the list without saving; favsvrs.dat is left as it is.");
    return dialogs.message(window, UserDialogs::Icon::Warning,
                           QCoreApplication::translate("FavouritesSaver", "Warning:"), text,
                           QMessageBox::Yes | QMessageBox::Cancel);
}

// How to save for the file as `check` saw it, asking where it changed.
// Returns nothing when the user went back, or nothing can be saved (and the
// user has been told why).
std::optional<FavouritesSession::Save> askHowToSave(const FavFile::OutsideChangeCheck &check,
                                                    const GameFiles &files, bool again,
                                                    UserDialogs &dialogs, QWidget *window) {
    using Save = FavouritesSession::Save;
    switch (check.change) {
    case FavFile::OutsideChange::None:
        return Save::AsLoaded;
    case FavFile::OutsideChange::Damaged:
        if (askAboutDamagedFile(dialogs, window, files, check.empty, again) != QMessageBox::Yes)
            return std::nullopt;
        return Save::AsLoadedOverDamage;
    case FavFile::OutsideChange::Vanished:
    case FavFile::OutsideChange::Unreadable: {
        // Writing the list alone in its place would lose whatever the file
        // holds when it comes back; the player decides.
        const QString what =
            check.change == FavFile::OutsideChange::Vanished
                ? QCoreApplication::translate(
                      "FavouritesSaver",
                      "favsvrs.dat has been removed since The Tallowmere loaded it, so "
                      "your favourites were not saved and the program stays open.")
                : QCoreApplication::translate(
                      "FavouritesSaver",
                      "favsvrs.dat can no longer be read, so your favourites were not "
                      "saved and the program stays open.");
        warn(dialogs, window,
             describeFileFailure(what + QCoreApplication::translate(
                                            "FavouritesSaver",
                                            " Put the file back and close again, export your "
                                            "list (File > Export list...), or answer No."),
                                 check.result));
        return std::nullopt;
    }
    case FavFile::OutsideChange::Changed: {
        const auto answer = askAboutOutsideChange(dialogs, window, files, again);
        if (answer == QMessageBox::Yes)
            return Save::Merged;
        if (answer == QMessageBox::No)
            return Save::AsLoaded;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// Writes favsvrs.dat after Yes to the save question. Returns false when the
// window must stay open: nothing was written, and the user has been told
// why or chose to go back.
bool saveFavourites(const FavouritesSession &favourites, const ServerEntries &rows,
                    UserDialogs &dialogs, QWidget *window) {
    const GameFiles &files = favourites.files();
    FavFile::OutsideChangeCheck check = favourites.checkOutsideChange();
    bool again = false;
    for (;;) {
        const std::optional<FavouritesSession::Save> how =
            askHowToSave(check, files, again, dialogs, window);
        if (!how)
            return false;
        // The file may have changed while the question was open: the answer
        // holds only for the file it was given for.
        const FavFile::OutsideChangeCheck now = favourites.checkOutsideChange();
        if (!now.sameAs(check)) {
            check = now;
            again = true;
            continue;
        }
        const FavouritesSession::SaveOutcome saved = favourites.save(*how, rows, check);
        if (!saved.result && saved.result.changedMeanwhile) {
            check = favourites.checkOutsideChange();
            again = true;
            continue;
        }
        if (!saved.result) {
            // The list is the only copy of the favourites now: keep the
            // window open so the user can mend the cause, export the list or
            // answer No.
            warn(dialogs, window,
                 describeFileFailure(QCoreApplication::translate(
                                         "FavouritesSaver",
                                         "Your favourites could not be saved, so favsvrs.dat "
                                         "was left as it was and the program stays open."),
                                     saved.result));
            return false;
        }
        if (saved.oldBackupKept) {
            warn(dialogs, window,
                 QCoreApplication::translate(
                     "FavouritesSaver",
                     "Your favourites were saved. favsvrs.bak was left as it was: the copy of "
                     "favsvrs.dat that The Tallowmere made when it loaded the file (%1) has been "
                     "changed by another program since, so it is not the file as loaded.")
                     .arg(QDir::toNativeSeparators(files.loadedPath)));
        }
        return true;
    }
}

} // namespace

bool closeFavourites(Globaliserer &g, const ServerEntries &rows, bool folderChanged,
                     UserDialogs &dialogs, QWidget *window) {
    FavouritesSession &favourites = g.favourites;
    if (!favourites.isLoaded())
        return true;

    const QMessageBox::StandardButtons buttons =
        folderChanged ? (QMessageBox::Yes | QMessageBox::No)
                      : (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const auto answer = dialogs.message(
        window, UserDialogs::Icon::Question,
        QCoreApplication::translate("FavouritesSaver", "I propose the following question:"),
        QCoreApplication::translate("FavouritesSaver", "Would you like to save changes?"), buttons);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return false;

    if (answer == QMessageBox::Yes && !saveFavourites(favourites, rows, dialogs, window))
        return false;
    const QStringList left = favourites.finish();
    if (!left.isEmpty()) {
        // Nothing is lost with them, but the player should know why they
        // are still in the game folder, and that they may go.
        QStringList shown;
        for (const QString &path : left)
            shown.append(QDir::toNativeSeparators(path));
        warn(dialogs, window,
             QCoreApplication::translate(
                 "FavouritesSaver",
                 "The Tallowmere could not remove its scratch files:\n\n%1\n\n"
                 "They hold nothing that is not saved or given up; you may delete "
                 "them.")
                 .arg(shown.join(u'\n')));
    }
    return true;
}

bool saveBeforeTheGame(Globaliserer &g, ListCommands &commands, UserDialogs &dialogs,
                       QWidget *window) {
    FavouritesSession &favourites = g.favourites;
    const ServerEntries rows = commands.list().entries();
    if (!favourites.isLoaded() || rows == favourites.loadedFavourites())
        return true;
    const auto answer = dialogs.message(
        window, UserDialogs::Icon::Question,
        QCoreApplication::translate("FavouritesSaver", "I propose the following question:"),
        QCoreApplication::translate(
            "FavouritesSaver",
            "Save your list to favsvrs.dat before Half-Life starts?\n\n"
            "The game reads the file as it starts and writes it back as it exits: what is not "
            "saved now is not in the game, and its save at the exit leaves it out of the file "
            "(The Tallowmere merges the two at its close).\n\n"
            "Yes: save, then start the game.\n"
            "No: start the game with the file as it is.\n"
            "Cancel: start nothing."),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes || !saveFavourites(favourites, rows, dialogs, window))
        return false;

    const FavFile::SplitResult saved = favourites.goOnFromSaved();
    if (!saved.result) {
        // Saved all the same: the game starts with the list. Only the next
        // save's question tells this program's own save from the game's.
        warn(dialogs, window,
             describeFileFailure(QCoreApplication::translate(
                                     "FavouritesSaver",
                                     "Your favourites were saved, but favsvrs.dat could not be "
                                     "read back, so the next save will ask about it as a file "
                                     "another program changed."),
                                 saved.result));
        return true;
    }
    // What a merge took in from the file: the list holds it from now on, or
    // the next save would take it for servers the player removed.
    ServerEntries takenIn;
    for (const ServerEntry &entry : saved.favourites) {
        if (!commands.list().isListed(entry.address, entry.port))
            takenIn.append(entry);
    }
    if (!takenIn.isEmpty())
        commands.addNew(takenIn);
    return true;
}
