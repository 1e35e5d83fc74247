#pragma once

class QUELLAN;

// The favourites part of closing the main window: asks whether to save,
// rebuilds favsvrs.dat on Yes and removes the scratch files on Yes or No.
// Returns false when the window must stay open: the user cancelled, or the
// save failed (favsvrs.dat is then untouched and the user has been told).
bool closeFavourites(QUELLAN &main);
