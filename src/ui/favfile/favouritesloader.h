#pragma once

class QUELLAN;

enum class LoadOutcome {
    Loaded,    // the list holds the favourites; the file will be saved at exit
    NotLoaded, // favsvrs.dat could not be read; the list stays empty and nothing is saved
    Closing,   // a warning announced that the program closes; the window was closed, or the
               // program was ended at once (another copy has the folder open)
};

// Loads favsvrs.dat from the game folder into the list at a normal start:
// checks for the game, repairs a file whose last line is not "}" when the
// user allows it, puts the favourites into the list, keeps everything else in
// tempsvrs.dat and takes the first undo snapshot.
LoadOutcome openit(QUELLAN &main);
