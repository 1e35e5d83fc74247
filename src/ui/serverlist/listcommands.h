// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

#include <QList>
#include <QString>

#include <utility>

class ServerListModel;
class UndoBuffer;

// Every change a user makes to the list, each one step that one Undo takes
// back: the snapshot is written first, and when it cannot be written the
// user has been told and the list stays as it is (the command returns
// false). The window, the edit dialog, the finder, the import and the status
// window all change the list through here. Rows are Qt's, from 0, as
// everywhere in the program.
class ListCommands {
public:
    ListCommands(ServerListModel &list, UndoBuffer &undo);

    const ServerListModel &list() const { return m_list; }
    ServerListModel &list() { return m_list; }
    // The row's entry; `row` must be in range.
    ServerEntry entryAt(int row) const;
    // Whether a row other than `row` has this address and port.
    bool isListedElsewhere(const QString &address, const QString &port, int row) const;

    // Remove, and "Remove servers that did not answer": the rows, in any
    // order. Like every command here, it is a step even when it changes
    // nothing; the callers that must not make one check first.
    bool remove(const QList<int> &rows);
    // Clear.
    bool clear();
    // The edit dialog's Update: the row keeps its place.
    bool replace(int row, const ServerEntry &entry);
    // "Use the servers' own names": the rows keep their places.
    bool rename(const QList<std::pair<int, QString>> &names);
    // Import: the entries not listed yet, each once, at the end. Returns
    // false only when the snapshot could not be written.
    bool addNew(const ServerEntries &entries);

    // The finder's run is one step too, though its rows come in batches:
    // beginAdding() writes the snapshot before the first row, add() appends
    // each batch, and endAdding() leaves the snapshot of the list before the
    // run's last row, so that Undo takes back the last row found. When that
    // cannot be written, the run's rows are taken out again and false is
    // returned.
    bool beginAdding();
    void add(const ServerEntries &entries);
    bool endAdding(int added);

private:
    ServerListModel &m_list;
    UndoBuffer &m_undo;
};
