// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

class ListCommands;
class QWidget;
class UserDialogs;
struct Globaliserer;

// The favourites part of closing the main window: asks whether to save,
// rebuilds favsvrs.dat on Yes and removes the scratch files on Yes or No.
// When another program has changed favsvrs.dat since it was loaded, Yes
// first asks whether to merge what it added, save the list with the other
// servers as loaded, or go back; when it emptied the file or cut it short,
// whether to save the list with the other servers as loaded, or go back. Returns false when the
// window must stay open: the user cancelled or went back, or nothing could be saved (favsvrs.dat is
// then untouched and the user has been told). The favourites are saved where they were loaded from;
// `rows` is the list to save; messages are shown over `window`.
// `folderChanged` when Preferences changed the game folder and the program
// is closing for it: the question then has no Cancel.
bool closeFavourites(Globaliserer &g, const ServerEntries &rows, bool folderChanged,
                     UserDialogs &dialogs, QWidget *window);

// Before the game starts, which reads favsvrs.dat as it starts and writes
// it back as it exits: when the list differs from the file's favourites,
// offers to save it, Yes being what Enter chooses. Yes saves as the close
// does, with the same checks and questions; the session then goes on from
// the saved file as if it had just been loaded, the undo history kept, and
// favourites that a merge took in from the file are added to the list, one
// step that Undo takes back. Returns false when the game must not start: the
// user cancelled or went back, or nothing could be saved (and the user has
// been told why).
bool saveBeforeTheGame(Globaliserer &g, ListCommands &commands, UserDialogs &dialogs,
                       QWidget *window);
