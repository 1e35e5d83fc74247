#pragma once

#include "serverlist/serverentry.h"
#include "serverlist/undofile.h"

#include <QObject>

class QUELLAN;

// One step of undo and redo for the server list, kept in undofile.fud in the
// game folder. Every change to the list calls prepundo() first; Undo and Redo
// swap between that snapshot and the list of the moment.
class UndoBuffer : public QObject {
    Q_OBJECT
public:
    explicit UndoBuffer(QUELLAN &main);

    // Writes the current list as the snapshot. When the file cannot be
    // written the user is told and false is returned: the caller must then
    // leave the list as it is.
    bool prepundo();
    // The same with a given list, for a command that knows the list it is
    // about to leave behind.
    bool prepundo(const ServerEntries &snapshot);

    void undo();
    void redo();

private:
    void warn(const QString &what, const FileResult &failure);
    // Puts a section read from the buffer in place of the list, or tells
    // the user why nothing was `done` ("undone", "redone").
    void restore(const UndoFile::Section &section, const FileResult &error, const QString &done);
    QUELLAN &m_main;
};
