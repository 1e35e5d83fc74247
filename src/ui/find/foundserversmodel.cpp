// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/find/foundserversmodel.h"

#include "core/join/joinreview.h"
#include "ui/status/statuscolumns.h"

#include <QSet>

// Both result signals end in dataChanged: `shown` carries the set of servers whose results
// changed, which serversChanged turns into rows, while `allChanged` repaints the whole table.
FoundServersModel::FoundServersModel(StatusResults &results, QObject *parent)
    : QAbstractTableModel(parent), m_results(results) {
    connect(&results, &StatusResults::shown, this, &FoundServersModel::serversChanged);
    connect(&results, &StatusResults::allChanged, this, [this] {
        // With no rows, index(rowCount() - 1, …) would be index(-1, …), an invalid index, so an
        // empty table emits nothing.
        if (!m_servers.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, StatusColumns::ColumnCount - 1));
    });
}

int FoundServersModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_servers.size());
}

int FoundServersModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : StatusColumns::ColumnCount;
}

// A name is given only for a server in the Answering state; a server that has not answered, or
// answered badly, gets an empty name.
ServerEntry FoundServersModel::entryAt(int row) const {
    const ServerKey &server = m_servers.at(row);
    const ServerStatus *status = m_results.statusOf(server);
    const bool answered = status && status->state == ServerStatus::State::Answering;
    return {server.address, server.port, answered ? status->reply.name : QString()};
}

const ServerStatus *FoundServersModel::statusOf(int row) const {
    return m_results.statusOf(m_servers.at(row));
}

StatusResults::State FoundServersModel::stateOf(int row) const {
    return m_results.stateOf(m_servers.at(row));
}

QVariant FoundServersModel::data(const QModelIndex &index, int role) const {
    // Indexes from another model or out of range give an empty QVariant rather than reaching
    // m_servers.at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return StatusColumns::data(index.column(), role, entryAt(index.row()),
                               m_results.find(m_servers.at(index.row())));
}

QVariant FoundServersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    return StatusColumns::headerData(section, role);
}

// m_rows maps each key to its position in m_servers, so the two are emptied together inside one
// reset.
void FoundServersModel::clear() {
    beginResetModel();
    m_servers.clear();
    m_rows.clear();
    endResetModel();
}

void FoundServersModel::addServers(const QList<ServerKey> &servers) {
    // A master's page holds up to thousands of addresses: each is looked
    // up once, never compared with the rest of its batch one by one.
    QList<ServerKey> fresh;
    QSet<ServerKey> inBatch;
    for (const ServerKey &server : servers) {
        // A key is fresh only if it is neither in the table nor earlier in this batch, so the
        // first copy wins. For example, with A already listed, the batch [A, B, B, C] gives fresh
        // = [B, C].
        if (!m_rows.contains(server) && !inBatch.contains(server)) {
            inBatch.insert(server);
            fresh.append(server);
        }
    }
    if (fresh.isEmpty())
        return;
    // New rows always go at the end. With 10 rows and 2 fresh servers, rows 10 to 11 are
    // announced.
    const int first = rowCount();
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    for (const ServerKey &server : fresh) {
        // The index is taken before the append, so it is the row the server lands on.
        m_rows.insert(server, int(m_servers.size()));
        m_servers.append(server);
    }
    endInsertRows();
}

void FoundServersModel::serversChanged(const QSet<ServerKey> &servers) {
    // Results come for servers spread over the table; each row is told.
    for (const ServerKey &server : servers) {
        // Servers the results report but the masters never listed have no row and are skipped.
        const auto found = m_rows.constFind(server);
        if (found == m_rows.constEnd())
            continue;
        emit dataChanged(index(*found, 0), index(*found, StatusColumns::ColumnCount - 1));
    }
}

FoundServersFilter::FoundServersFilter(FoundServersModel &model, QObject *parent)
    : ServerSortModel(parent), m_model(model) {
    setSourceModel(&model);
}

void FoundServersFilter::setNotEmpty(bool on) {
    m_notEmpty = on;
    refilter();
}

void FoundServersFilter::setNotFull(bool on) {
    m_notFull = on;
    refilter();
}

void FoundServersFilter::setHideSteam(bool on) {
    m_hideSteam = on;
    refilter();
}

void FoundServersFilter::setText(const QString &text) {
    // simplified() collapses runs of whitespace, so the split in filterAcceptsRow yields clean
    // words.
    m_text = text.simplified();
    refilter();
}

void FoundServersFilter::refilter() {
    invalidateRowsFilter();
}

bool FoundServersFilter::isFiltering() const {
    return m_notEmpty || m_notFull || m_hideSteam || !m_text.isEmpty();
}

// With every filter off, every row stays, including servers that have not answered yet.
bool FoundServersFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    if (!isFiltering())
        return true;
    const ServerStatus *status = m_model.statusOf(sourceRow);
    // Once any filter is on, a server without an answer is hidden, even if only the text filter is
    // set.
    if (!status || status->state != ServerStatus::State::Answering)
        return false;
    const StatusReply &reply = status->reply;
    if (m_notEmpty && reply.players <= 0)
        return false;
    // A maxPlayers of zero or less counts as no known limit, so such a server is never full. 8 of
    // 8 is hidden; 8 of 0 stays.
    if (m_notFull && reply.maxPlayers > 0 && reply.players >= reply.maxPlayers)
        return false;
    if (m_hideSteam && reply.protocol >= JoinReview::kFirstSteamProtocol)
        return false;
    const QStringList words = m_text.split(u' ', Qt::SkipEmptyParts);
    // Each word must appear in the name or the map, but different words may match different
    // fields. "dust night" keeps a server named "Night Owls" on map "de_dust".
    for (const QString &word : words) {
        if (!reply.name.contains(word, Qt::CaseInsensitive) &&
            !reply.map.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}
