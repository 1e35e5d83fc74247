// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/fileresult.h"

#include <QString>

// What the user chose in Preferences, and what OK does with it in the folder
// and in the settings. The dialog asks its questions between these steps;
// each step stands alone, so that a "no" leaves every file and setting as it
// was.
struct PrefsChoice {
    // The game folder as the folder list shows it: a drive root ends in its
    // separator, any other folder does not.
    QString folder;
    bool checkForGame = true;
    bool attemptRepair = true;
    bool addOnEnter = true;
    QString version;

    // The version as the game writes it, "#.#.#.#".
    bool versionIsValid() const;
    // hl.exe is in the folder; false too for a folder that does not exist.
    bool hasGame() const;
    // favsvrs.dat is a file in the folder.
    bool hasFavourites() const;
    // A folder the game has not yet written favourites into gets the blank
    // file, so that the next start has something to load.
    FileResult writeBlankFavourites() const;

    // Stores every choice, on a first run with FirstRun set to 0, and
    // flushes the store: a first run ends the program without unwinding.
    // True when the stored game folder is now another one than before.
    bool store(bool firstRun) const;
};
