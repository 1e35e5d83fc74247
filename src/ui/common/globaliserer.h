// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/favfile/favouritessession.h"

// The program's shared state. One instance is owned by the application and
// handed to every window; a test makes its own.
struct Globaliserer {
    // A first run, as read at start-up.
    bool firstRunFlag = false;
    // The game folder's favourites from the load to the save: the files,
    // the folder's lock, whether the list was loaded and the version to save.
    FavouritesSession favourites;
};
