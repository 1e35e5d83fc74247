// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/serverlist/listcommands.h"

#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include "core/serverlist/serverkey.h"

#include <QSet>

// Keeps references only, so the model and the undo buffer must outlive these commands.
ListCommands::ListCommands(ServerListModel &list, UndoBuffer &undo) : m_list(list), m_undo(undo) {}

ServerEntry ListCommands::entryAt(int row) const {
    return m_list.entryAt(row);
}

bool ListCommands::isListedElsewhere(const QString &address, const QString &port, int row) const {
    return m_list.isListed(address, port, row);
}

bool ListCommands::remove(const QList<int> &rows) {
    if (!m_undo.prepundo())
        return false;
    m_list.removeEntries(rows);
    return true;
}

bool ListCommands::clear() {
    if (!m_undo.prepundo())
        return false;
    m_list.clearEntries();
    return true;
}

bool ListCommands::replace(int row, const ServerEntry &entry) {
    if (!m_undo.prepundo())
        return false;
    // Removing and then inserting at the same index keeps the row's place; neither happens unless
    // the snapshot was written.
    m_list.removeEntry(row);
    m_list.insertEntry(row, entry);
    return true;
}

bool ListCommands::rename(const QList<std::pair<int, QString>> &names) {
    if (!m_undo.prepundo())
        return false;
    for (const auto &[row, name] : names)
        m_list.renameEntry(row, name);
    return true;
}

bool ListCommands::addNew(const ServerEntries &entries) {
    if (!m_undo.prepundo())
        return false;
    ServerEntries fresh;
    // `seen` drops repeats within the imported entries, while isListed drops those already in the
    // list: for entries A, A, B with B listed, only one A is appended.
    QSet<ServerKey> seen;
    for (const ServerEntry &entry : entries) {
        const ServerKey key = ServerKey::of(entry);
        if (seen.contains(key) || m_list.isListed(entry.address, entry.port))
            continue;
        seen.insert(key);
        fresh.append(entry);
    }
    m_list.appendEntries(fresh);
    return true;
}

bool ListCommands::beginAdding() {
    return m_undo.prepundo();
}

void ListCommands::add(const ServerEntries &entries) {
    // An empty batch leaves the model untouched, as when finishing a run flushes with nothing
    // pending.
    if (!entries.isEmpty())
        m_list.appendEntries(entries);
}

bool ListCommands::endAdding(int added) {
    // With one row added, the snapshot from beginAdding already is the list before that row; with
    // none, beginAdding never ran.
    if (added < 2)
        return true;
    // The run's rows sit at the end, so dropping the final entry gives the list as it stood before
    // the last row found.
    ServerEntries before = m_list.entries();
    before.removeLast();
    if (m_undo.prepundo(before))
        return true;
    // The user has just been told that the list was not changed: without
    // the snapshot, the rows of this run could not be taken back one by one.
    QList<int> rows;
    // The run's rows are the last `added` ones: with 10 rows and 3 added, rows 7 to 9.
    for (int row = m_list.entryCount() - added; row < m_list.entryCount(); ++row)
        rows.append(row);
    m_list.removeEntries(rows);
    return false;
}
