#pragma once

#include <QDialog>

class QUELLAN;

// The Preferences dialog: the game folder and four options. On a first run it
// is the only window, and confirming it ends the program; during a normal
// run it is modeless, and a changed folder closes the program.
class Preferizer : public QDialog {
    Q_OBJECT
public:
    explicit Preferizer(QUELLAN &main);

    // Closes the dialog as part of the main window's closing, storing
    // nothing.
    void closeForExit();

private:
    QUELLAN &m_main;
};
