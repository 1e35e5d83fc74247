// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/serverlist/undofile.h"

#include <QObject>
#include <QString>

class ServerListModel;
class UserDialogs;
class QWidget;

// One step of undo and redo for the server list, kept in undofile.fud in the
// game folder. Every change to the list calls prepundo() first; Undo and Redo
// swap between that snapshot and the list of the moment.
//
// The buffer owns the undo state: whether Undo and Redo can be used is known
// here only, and announced as QUndoStack announces it.
class UndoBuffer : public QObject {
    Q_OBJECT
public:
    // `window` is the parent of the buffer's messages and of the buffer.
    UndoBuffer(ServerListModel &model, UserDialogs &dialogs, QWidget *window);

    // Starts over with the undo file at `path`, where the list of the moment
    // has just been written (or could not be): nothing to undo or redo yet.
    void startFrom(const QString &path);
    // The same at the load, writing the list just loaded there as the first
    // snapshot. When it cannot be written the user is told and false is
    // returned; the list stays loaded, and each change tries again.
    bool startFromLoaded(const QString &path);
    QString path() const { return m_path; }

    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }

    // Writes the current list as the snapshot. When the file cannot be
    // written the user is told and false is returned: the caller must then
    // leave the list as it is.
    bool prepundo();
    // The same with a given list, for a command that knows the list it is
    // about to leave behind.
    bool prepundo(const ServerEntries &snapshot);

    void undo();
    void redo();

signals:
    void canUndoChanged(bool canUndo);
    void canRedoChanged(bool canRedo);

private:
    void setState(bool canUndo, bool canRedo);
    void warn(const QString &what, const FileResult &failure);
    // Puts a section read from the buffer in place of the list, or tells
    // the user why nothing was `done` ("undone", "redone").
    void restore(const UndoFile::Section &section, const FileResult &error, const QString &done);

    ServerListModel &m_model;
    UserDialogs &m_dialogs;
    QWidget *m_window;
    QString m_path;
    bool m_canUndo = false;
    bool m_canRedo = false;
};
