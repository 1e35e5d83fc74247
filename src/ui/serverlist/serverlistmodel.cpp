// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/serverlist/serverlistmodel.h"

#include "ui/common/programicon.h"

#include <algorithm>

ServerListModel::ServerListModel(QObject *parent)
    : QAbstractTableModel(parent), m_icon(programIcon()) {}

// A table has no children: only the invalid root index gets rows or columns, so a view never finds
// a tree below a row.
int ServerListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : entryCount();
}

int ServerListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 3;
}

// The row test keeps an index made before a removal from reading past the end of the list.
QVariant ServerListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ServerEntry &entry = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case 0:
            return entry.address;
        case 1:
            return entry.port;
        case 2:
            return entry.name;
        default:
            return {};
        }
    }
    // Only the address column carries the program icon; other roles and columns get an empty
    // value.
    if (role == Qt::DecorationRole && index.column() == 0)
        return m_icon;
    return {};
}

QVariant ServerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("IP Address");
    case 1:
        return tr("Port");
    case 2:
        return tr("Name");
    default:
        return {};
    }
}

// The key is address and port only, so two rows that differ just in name count twice under one
// key.
void ServerListModel::addKey(const ServerEntry &entry) {
    ++m_keyCounts[ServerKey::of(entry)];
}

// A count that reaches zero is erased, so the hash holds only keys some row has; a key not found
// is ignored.
void ServerListModel::dropKey(const ServerEntry &entry) {
    auto it = m_keyCounts.find(ServerKey::of(entry));
    if (it != m_keyCounts.end() && --it.value() == 0)
        m_keyCounts.erase(it);
}

void ServerListModel::appendEntries(const ServerEntries &entries) {
    if (entries.isEmpty())
        return;
    const int first = entryCount();
    // The new rows follow the old ones: with 3 rows and 2 entries, rows 3 to 4 are announced.
    beginInsertRows({}, first, first + static_cast<int>(entries.size()) - 1);
    // Into an empty list (the favourites at load) the entries are shared,
    // not copied.
    if (m_rows.isEmpty())
        m_rows = entries;
    else
        m_rows.append(entries);
    m_keyCounts.reserve(m_keyCounts.size() + entries.size());
    for (const ServerEntry &entry : entries)
        addKey(entry);
    endInsertRows();
}

void ServerListModel::insertEntry(int row, const ServerEntry &entry) {
    beginInsertRows({}, row, row);
    m_rows.insert(row, entry);
    addKey(entry);
    endInsertRows();
}

void ServerListModel::removeEntry(int row) {
    beginRemoveRows({}, row, row);
    // The key is dropped before the row goes, while the entry can still be read.
    dropKey(m_rows.at(row));
    m_rows.removeAt(row);
    endRemoveRows();
}

// The name is not part of the key, so the counts stay as they are; only the name column is
// announced.
void ServerListModel::renameEntry(int row, const QString &name) {
    m_rows[row].name = name;
    const QModelIndex changed = index(row, 2);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::AccessibleTextRole});
}

// Example: rows {5, 2, 3, 3} become {2, 3, 5}; the first run removed is row 5 alone, then rows 2
// to 3, two removals in all.
void ServerListModel::removeEntries(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Remove from the bottom up in runs of neighbouring rows: removing a row
    // never moves the rows above it.
    qsizetype end = rows.size();
    while (end > 0) {
        qsizetype start = end - 1;
        // Steps back while the row before is exactly one less, so start ends on the first row of
        // the run.
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        const int firstRow = rows[start];
        const int lastRow = rows[end - 1];
        beginRemoveRows({}, firstRow, lastRow);
        for (int row = firstRow; row <= lastRow; ++row)
            dropKey(m_rows.at(row));
        m_rows.remove(firstRow, lastRow - firstRow + 1);
        endRemoveRows();
        end = start;
    }
}

void ServerListModel::clearEntries() {
    replaceEntries({});
}

// The counts are rebuilt from the new rows rather than adjusted one by one.
void ServerListModel::replaceEntries(const ServerEntries &entries) {
    beginResetModel();
    m_rows = entries;
    m_keyCounts.clear();
    for (const ServerEntry &entry : m_rows)
        addKey(entry);
    endResetModel();
}

bool ServerListModel::isListed(const QString &address, const QString &port,
                               std::optional<int> skipRow) const {
    const int count = m_keyCounts.value(ServerKey{address, port});
    if (count == 0)
        return false;
    // A skipRow out of range counts as none; with two or more rows on the key one of them is
    // always another row.
    if (count > 1 || !skipRow || *skipRow < 0 || *skipRow >= entryCount())
        return true;
    // Exactly one row carries the key: it is a duplicate unless it is the
    // row being skipped.
    const ServerEntry &skipped = m_rows.at(*skipRow);
    // Example: the one row holding the key is row 4 and skipRow is 4, so address and port match
    // and the answer is false.
    return !(skipped.address == address && skipped.port == port);
}
