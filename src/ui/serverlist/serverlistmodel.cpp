// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/serverlist/serverlistmodel.h"

#include "core/serverlist/entryblocks.h"
#include "ui/common/programicon.h"

#include <QSet>

#include <algorithm>

ServerListModel::ServerListModel(QObject *parent)
    : QAbstractTableModel(parent), m_icon(programIcon()) {}

int ServerListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : entryCount();
}

int ServerListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 3;
}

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

void ServerListModel::addKey(const ServerEntry &entry) {
    ++m_keyCounts[ServerKey::of(entry)];
}

void ServerListModel::dropKey(const ServerEntry &entry) {
    auto it = m_keyCounts.find(ServerKey::of(entry));
    if (it != m_keyCounts.end() && --it.value() == 0)
        m_keyCounts.erase(it);
}

void ServerListModel::appendEntry(const ServerEntry &entry) {
    insertEntry(entryCount() + 1, entry);
}

void ServerListModel::appendEntries(const ServerEntries &entries) {
    if (entries.isEmpty())
        return;
    const int first = entryCount();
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

void ServerListModel::insertEntry(int index, const ServerEntry &entry) {
    beginInsertRows({}, index - 1, index - 1);
    m_rows.insert(index - 1, entry);
    addKey(entry);
    endInsertRows();
}

void ServerListModel::removeEntry(int index) {
    beginRemoveRows({}, index - 1, index - 1);
    dropKey(m_rows.at(index - 1));
    m_rows.removeAt(index - 1);
    endRemoveRows();
}

void ServerListModel::renameEntry(int index, const QString &name) {
    m_rows[index - 1].name = name;
    const QModelIndex changed = this->index(index - 1, 2);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::AccessibleTextRole});
}

void ServerListModel::removeEntries(QList<int> indices) {
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Remove from the bottom up in runs of neighbouring rows: removing a row
    // never moves the rows above it.
    qsizetype end = indices.size();
    while (end > 0) {
        qsizetype start = end - 1;
        while (start > 0 && indices[start - 1] == indices[start] - 1)
            --start;
        const int firstRow = indices[start] - 1;
        const int lastRow = indices[end - 1] - 1;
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

void ServerListModel::replaceEntries(const ServerEntries &entries) {
    beginResetModel();
    m_rows = entries;
    m_keyCounts.clear();
    for (const ServerEntry &entry : m_rows)
        addKey(entry);
    endResetModel();
}

bool ServerListModel::isListed(const QString &address, const QString &port, int skipIndex) const {
    const int count = m_keyCounts.value(ServerKey{address, port});
    if (count == 0)
        return false;
    if (count > 1 || skipIndex < 1 || skipIndex > entryCount())
        return true;
    // Exactly one row carries the key: it is a duplicate unless it is the
    // row being skipped.
    const ServerEntry &skipped = m_rows.at(skipIndex - 1);
    return !(skipped.address == address && skipped.port == port);
}

void ServerListModel::writeBlocks(LineWriter &out) const {
    EntryBlocks::write(out, m_rows);
}

bool ServerListModel::readBlocks(LineReader &in, bool skipDuplicates) {
    const EntryBlocks::ReadResult read = EntryBlocks::read(in);
    if (!skipDuplicates) {
        appendEntries(read.entries);
        return read.complete;
    }
    ServerEntries fresh;
    QSet<ServerKey> seen;
    for (const ServerEntry &entry : read.entries) {
        const ServerKey key = ServerKey::of(entry);
        if (m_keyCounts.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        fresh.append(entry);
    }
    appendEntries(fresh);
    return read.complete;
}
