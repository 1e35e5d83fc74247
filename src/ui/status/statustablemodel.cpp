// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statustablemodel.h"

#include "ui/serverlist/serverlistmodel.h"

// Every change to the list's rows marks the cached counts stale. They are counted again on the
// next counts() call, not here.
StatusTableModel::StatusTableModel(ServerListModel &list, StatusResults &results, QObject *parent)
    : QIdentityProxyModel(parent), m_list(list), m_results(results) {
    setSourceModel(&list);
    const auto stale = [this] { m_countsStale = true; };
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&list, signal, this, stale);
    connect(&list, &QAbstractItemModel::modelReset, this, stale);
    // A changed address or port changes the row's result, so the whole row.
    connect(&list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                m_countsStale = true;
                // The views are told about every column of the changed rows, not just the list's
                // own columns, because a new address or port key leads to another result.
                resultColumnsChanged(topLeft.row(), bottomRight.row());
            });
    connect(&results, &StatusResults::shown, this, &StatusTableModel::serversChanged);
    connect(&results, &StatusResults::allChanged, this, [this] {
        m_countsStale = true;
        // With no rows this passes (0, -1), which resultColumnsChanged() ignores.
        resultColumnsChanged(0, rowCount() - 1);
    });
}

// The list has fewer columns than the table: the identity proxy's own
// index() would find no cell of the list behind the result columns.
QModelIndex StatusTableModel::index(int row, int column, const QModelIndex &parent) const {
    // hasIndex() checks against this model's rowCount() and ColumnCount, so the result columns get
    // cells of their own.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex StatusTableModel::parent(const QModelIndex &) const {
    return {};
}

QModelIndex StatusTableModel::sibling(int row, int column, const QModelIndex &) const {
    return index(row, column);
}

int StatusTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_list.entryCount();
}

int StatusTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : StatusColumns::ColumnCount;
}

bool StatusTableModel::hasChildren(const QModelIndex &parent) const {
    return !parent.isValid() && rowCount() > 0;
}

Qt::ItemFlags StatusTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QModelIndex StatusTableModel::mapToSource(const QModelIndex &proxyIndex) const {
    // Result columns past the list's own have no source cell, so they map to an invalid index.
    if (!proxyIndex.isValid() || proxyIndex.column() >= m_list.columnCount())
        return {};
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

const ServerEntry &StatusTableModel::entryAt(int row) const {
    return m_list.entries().at(row);
}

QString StatusTableModel::addressText(int row) const {
    return ::addressText(entryAt(row));
}

QString StatusTableModel::rowText(int row) const {
    return StatusColumns::rowText(entryAt(row), resultOf(row));
}

const StatusResults::Result *StatusTableModel::resultOf(int row) const {
    // Looked up by the entry's address and port through ServerKey, so two rows with the same
    // server share one result.
    return m_results.find(ServerKey::of(entryAt(row)));
}

StatusResults::State StatusTableModel::rowState(int row) const {
    const StatusResults::Result *result = resultOf(row);
    return result ? result->state : StatusResults::State::NotChecked;
}

const ServerStatus *StatusTableModel::statusOf(int row) const {
    const StatusResults::Result *result = resultOf(row);
    // A row still Checking has a Result but no status yet, so it gets null too.
    return result && result->state == StatusResults::State::Checked ? &result->status : nullptr;
}

QVariant StatusTableModel::data(const QModelIndex &index, int role) const {
    // checkIndex() rejects an invalid index before entryAt() would use its row on the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return StatusColumns::data(index.column(), role, entryAt(index.row()), resultOf(index.row()));
}

QVariant StatusTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    return StatusColumns::headerData(section, role);
}

// Duplicate servers are passed on as they are; StatusResults::beginCheck() asks each server once.
StatusTargets StatusTableModel::beginCheck() {
    QList<ServerKey> servers;
    servers.reserve(m_list.entryCount());
    for (const ServerEntry &entry : m_list.entries())
        servers.append(ServerKey::of(entry));
    return m_results.beginCheck(servers);
}

void StatusTableModel::serversChanged(const QSet<ServerKey> &servers) {
    m_countsStale = true;
    // One walk over the rows, telling the views of each run of rows whose
    // results came.
    int first = -1;
    const int count = rowCount();
    // The loop runs one step past the last row so that a run reaching the end is closed. Example:
    // with 7 rows and results for rows 2, 3 and 5, the views are told rows 2–3, then 5–5.
    for (int row = 0; row <= count; ++row) {
        const bool changed = row < count && servers.contains(ServerKey::of(entryAt(row)));
        if (changed && first < 0)
            first = row;
        if (!changed && first >= 0) {
            resultColumnsChanged(first, row - 1);
            first = -1;
        }
    }
}

void StatusTableModel::resultColumnsChanged(int first, int last) {
    // An empty range emits nothing, which covers a table with no rows.
    if (first > last)
        return;
    emit dataChanged(index(first, 0), index(last, StatusColumns::ColumnCount - 1));
}

QList<int> StatusTableModel::silentRows() const {
    QList<int> rows;
    const int count = rowCount();
    for (int row = 0; row < count; ++row) {
        const ServerStatus *status = statusOf(row);
        // Only rows with a shown result can be silent, and didNotAnswer() decides which of those
        // states count.
        if (status && status->didNotAnswer())
            rows.append(row);
    }
    return rows;
}

StatusTableModel::Counts StatusTableModel::counts() const {
    // The cache is used until a change marks it stale; m_counts is mutable so this const method
    // can refill it.
    if (!m_countsStale)
        return m_counts;
    m_counts = {};
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const ServerStatus *status = statusOf(row);
        if (!status)
            continue;
        // Every row with a shown result counts as checked, so a BadAddress row raises only
        // `checked`. For example, 4 rows with one answer and one bad address give rows 4, checked
        // 2, answering 1.
        ++m_counts.checked;
        switch (status->state) {
        case ServerStatus::State::Answering:
            ++m_counts.answering;
            break;
        case ServerStatus::State::NoAnswer:
            ++m_counts.noAnswer;
            break;
        case ServerStatus::State::BadReply:
            ++m_counts.badReply;
            break;
        case ServerStatus::State::BadAddress:
            break;
        }
    }
    // The rows count also covers rows without a result, so `checked` never exceeds it.
    m_counts.rows = rows;
    m_countsStale = false;
    return m_counts;
}
