#pragma once

#include <QObject>

class QUELLAN;

// File > Export list... and File > Import list...: the list written to a
// list file of the program's own, and list files merged back in without
// duplicates.
class ListFileCommands : public QObject {
    Q_OBJECT
public:
    explicit ListFileCommands(QUELLAN &main);

    void exportList();
    void importList();

private:
    QUELLAN &m_main;
};
