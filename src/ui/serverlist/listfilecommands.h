#pragma once

#include <QObject>

class QUELLAN;

// File > Export list... and File > Import list...: the list written to a
// list file of the program's own, and list files merged back in without
// duplicates. The export replaces any file without a question, except the
// files the game and the program keep in the game folder, which it refuses.
class ListFileCommands : public QObject {
    Q_OBJECT
public:
    explicit ListFileCommands(QUELLAN &main);

    void exportList();
    void importList();

private:
    QUELLAN &m_main;
};
