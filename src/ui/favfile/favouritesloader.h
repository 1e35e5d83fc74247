// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;
class ServerListModel;
class UndoBuffer;
class UserDialogs;
struct Globaliserer;

enum class LoadOutcome {
    Loaded,    // the list holds the favourites; the file will be saved at exit
    NotLoaded, // favsvrs.dat could not be read; the list stays empty and nothing is saved
    // A warning announced that the program closes: the caller closes the
    // main window, whose closing logic then asks nothing.
    Closing,
    // Another copy has the folder open and the user has been told: the
    // caller ends the program at once, not through the window's closing
    // logic, which would store this copy's window size over the other's.
    AlreadyOpen,
};

// Loads favsvrs.dat from the game folder into the list at a normal start:
// checks for the game, repairs a file whose last line is not "}" when the
// user allows it, puts the favourites into the list, keeps everything else in
// tempsvrs.dat and starts `undo` on the folder's undo file, with the loaded
// list as its first snapshot. The game folder's files, the version to save
// and the loaded file's fingerprint go into the shared state; messages are
// shown over `window`.
LoadOutcome openit(Globaliserer &g, ServerListModel &list, UndoBuffer &undo, UserDialogs &dialogs,
                   QWidget *window);
