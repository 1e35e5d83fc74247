// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;
class ListCommands;
class UserDialogs;
struct Globaliserer;

// File > Export list... and File > Import list...: the list written to a
// list file of the program's own, and list files merged back in without
// duplicates. The export replaces any file without a question, except the
// files the game and the program keep in the game folder, which it refuses.
class ListFileCommands : public QObject {
    Q_OBJECT
public:
    // `window` is the window the dialogs are shown for, and the owner.
    // `globals` gives the files the favourites were loaded from, which the
    // export refuses to replace.
    ListFileCommands(ListCommands &commands, UserDialogs &dialogs, const Globaliserer &globals,
                     QWidget *window);

    void exportList();
    void importList();

signals:
    // A command has begun: the window must take no input until finished().
    // Emitted before the file dialog opens.
    void started();
    // Emitted on every way out of a command, once its last message is gone.
    void finished();

private:
    ListCommands &m_commands;
    UserDialogs &m_dialogs;
    const Globaliserer &m_globals;
    QWidget *m_window;
};
