#include "favouritessaver.h"

#include "app/globaliserer.h"
#include "app/messages.h"
#include "app/quellan.h"
#include "app/userdialogs.h"
#include "favfile/favouritessplit.h"
#include "favfile/gamepaths.h"
#include "serverlist/serverlistmodel.h"

#include <QFile>

bool closeFavourites(QUELLAN &main) {
    Globaliserer &g = main.globals();
    if (g.listLoaded != 1)
        return true;

    const QMessageBox::StandardButtons buttons =
        g.folderChanged == 1 ? (QMessageBox::Yes | QMessageBox::No)
                             : (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const auto answer = main.dialogs().message(
        &main, UserDialogs::Icon::Question, QStringLiteral("I propose the following question:"),
        QStringLiteral("Would you like to save changes?"), buttons);
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return false;

    if (answer == QMessageBox::Yes) {
        const FileResult saved = FavFile::rebuild(g.favsPath, g.tempPath, main.model()->entries(),
                                                  g.saveVersion, GamePaths::backupFor(g.favsPath));
        if (!saved) {
            // The list is the only copy of the favourites now: keep the
            // window open so the user can mend the cause, export the list
            // or answer No.
            main.dialogs().message(
                &main, UserDialogs::Icon::Warning, QStringLiteral("Warning:"),
                describeFileFailure(
                    QStringLiteral("Your favourites could not be saved, so favsvrs.dat was left "
                                   "as it was and the program stays open."),
                    saved),
                QMessageBox::Ok);
            return false;
        }
    }
    QFile::remove(g.tempPath);
    QFile::remove(g.undoPath);
    // Nothing of this copy's is left in the folder: another copy may have it.
    g.folderLock.release();
    return true;
}
