#pragma once

#include "core/favfile/favouritesmerge.h"
#include "core/favfile/folderlock.h"
#include "core/favfile/gamepaths.h"

#include <QString>

// The program's shared state. One instance is owned by the application and
// handed to every window; a test makes its own.
struct Globaliserer {
    // The game folder's files, built once per start by the loader.
    GameFiles gameFiles;
    // Held from the load to the end of the run, so that no other copy of
    // the program works on the same folder.
    FolderLock folderLock;
    // 1 during a first run, as read at start-up.
    int firstRunFlag = 0;
    // 1 once the favourites file has been loaded into the list.
    int listLoaded = 0;
    // The hlversion written into every saved favourite block.
    QString saveVersion;
    // favsvrs.dat as the loader read it, to tell at save whether another
    // program has changed it since.
    FavFile::LoadedFile loadedFile;
    // 1-based row being edited by the edit dialog.
    int editIndex = 0;
    // 1 once the Preferences OK logic has run since the dialog opened.
    int prefsConfirmed = 0;
    // 1 when Preferences changed the game folder and is closing the program.
    int folderChanged = 0;
};
