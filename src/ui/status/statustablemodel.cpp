// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statustablemodel.h"

#include "core/join/joinreview.h"
#include "core/status/queryaddress.h"
#include "net/status/replytext.h"
#include "net/status/statuspackets.h"
#include "ui/join/joinserver.h"
#include "ui/serverlist/serverlistmodel.h"

#include <limits>

namespace {

// Results reach the views at most this often, in ms: often enough to watch
// the check go, seldom enough that a sorted table of thousands of rows does
// not spend the check re-sorting.
constexpr int kShowIntervalMs = 50;

QString yesNo(bool value) {
    return value ? StatusTableModel::tr("yes") : StatusTableModel::tr("no");
}

// Empty when the server did not say.
QString yesNoOrUnknown(std::optional<bool> value) {
    return value ? yesNo(*value) : QString();
}

int stateRank(const ServerStatus &status) {
    switch (status.state) {
    case ServerStatus::State::Answering:
        return 0;
    case ServerStatus::State::BadReply:
        return 1;
    case ServerStatus::State::NoAnswer:
        return 2;
    case ServerStatus::State::BadAddress:
        return 3;
    }
    return 3;
}

QString stateText(const ServerStatus &status) {
    switch (status.state) {
    case ServerStatus::State::Answering:
        return StatusTableModel::tr("answering");
    case ServerStatus::State::BadReply:
        return StatusTableModel::tr("bad reply");
    case ServerStatus::State::NoAnswer:
        return StatusTableModel::tr("no answer");
    case ServerStatus::State::BadAddress:
        return StatusTableModel::tr("cannot be asked");
    }
    return {};
}

QString stateTip(const ServerStatus &status) {
    switch (status.state) {
    case ServerStatus::State::Answering:
        return {};
    case ServerStatus::State::BadReply:
        return StatusTableModel::tr(
            "Something came back, but not an answer to the question asked.");
    case ServerStatus::State::NoAnswer:
        return StatusTableModel::tr("Nothing came back, however often it was asked.");
    case ServerStatus::State::BadAddress:
        return StatusTableModel::tr("Only one server's IPv4 address and a port from 1 to 65535 are "
                                    "asked; nothing was sent.");
    }
    return {};
}

QString playersText(const StatusReply &reply) {
    QString text = QStringLiteral("%1/%2").arg(reply.players).arg(reply.maxPlayers);
    if (reply.bots == 1)
        text += StatusTableModel::tr(" (1 bot)");
    else if (reply.bots > 1)
        text += StatusTableModel::tr(" (%1 bots)").arg(reply.bots);
    return text;
}

// Addresses sort by their numbers; texts that are not an address to ask come
// after them, in their own order. Digits alone, so that the comparison of
// texts orders them the same in every locale.
QString addressSortKey(const ServerEntry &entry) {
    const std::optional<QueryAddress> address = QueryAddress::parse(entry.address, entry.port);
    if (!address)
        return QStringLiteral("1") + entry.address + u':' + entry.port;
    return QStringLiteral("0%1%2")
        .arg(address->ipv4, 10, 10, QLatin1Char('0'))
        .arg(address->port, 5, 10, QLatin1Char('0'));
}

} // namespace

StatusTableModel::StatusTableModel(ServerListModel &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list) {
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowIntervalMs);
    connect(&m_showTimer, &QTimer::timeout, this, &StatusTableModel::showPendingResults);

    // The list adds, removes, resets and changes rows; it never moves them.
    connect(&list, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
    connect(&list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                countRows(first, last, +1);
                endInsertRows();
            });
    connect(&list, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                countRows(first, last, -1);
                beginRemoveRows({}, first, last);
            });
    connect(&list, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &QAbstractItemModel::modelReset, this, [this] {
        m_countsStale = true;
        endResetModel();
    });
    // A changed address or port changes the row's result, so the whole row.
    connect(&list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                m_countsStale = true;
                emit dataChanged(index(topLeft.row(), 0),
                                 index(bottomRight.row(), ColumnCount - 1));
            });
}

int StatusTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_list.entryCount();
}

int StatusTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

StatusTableModel::Key StatusTableModel::keyOf(const ServerEntry &entry) {
    return {entry.address, entry.port};
}

const ServerEntry &StatusTableModel::entryAt(int row) const {
    return m_list.entries().at(row);
}

QString StatusTableModel::addressText(int row) const {
    return ::addressText(entryAt(row));
}

const StatusTableModel::Result *StatusTableModel::resultOf(int row) const {
    const auto found = m_results.constFind(keyOf(entryAt(row)));
    return found == m_results.constEnd() ? nullptr : &found.value();
}

StatusTableModel::RowState StatusTableModel::rowState(int row) const {
    const Result *result = resultOf(row);
    return result ? result->state : RowState::NotChecked;
}

const ServerStatus *StatusTableModel::statusOf(int row) const {
    const Result *result = resultOf(row);
    return result && result->state == RowState::Checked ? &result->status : nullptr;
}

QVariant StatusTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return display(index.row(), index.column());
    case SortRole:
        return sortKey(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == Ping)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole: {
        if (index.column() == Status) {
            if (const ServerStatus *status = statusOf(index.row()))
                return stateTip(*status);
        }
        // Long names are cut short in their cells.
        if (index.column() == Name || index.column() == ServerName)
            return display(index.row(), index.column());
        // The game in hand cannot join the Steam version's servers; Join
        // warns of it, and the cell says so first.
        if (index.column() == Protocol) {
            const ServerStatus *status = statusOf(index.row());
            if (status && status->state == ServerStatus::State::Answering &&
                status->reply.protocol >= JoinReview::kFirstSteamProtocol) {
                const QString &name = status->reply.name;
                return JoinServer::steamWarning(name.trimmed().isEmpty() ? addressText(index.row())
                                                                         : name,
                                                status->reply.protocol);
            }
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant StatusTableModel::display(int row, int column) const {
    const ServerEntry &entry = entryAt(row);
    // A cell holds one line, and a tab would split a copied row: the list's
    // names are the user's, but a name pasted or imported can carry either.
    // The replies' texts come without them.
    if (column == Name)
        return ReplyText::withoutControls(entry.name);
    if (column == Address)
        return addressText(row);
    const Result *result = resultOf(row);
    if (column == Status) {
        if (!result || result->state == RowState::NotChecked)
            return tr("not checked");
        if (result->state == RowState::Checking)
            return tr("checking");
        return stateText(result->status);
    }
    if (!result || result->state != RowState::Checked ||
        result->status.state != ServerStatus::State::Answering)
        return QString();
    const ServerStatus &status = result->status;
    const StatusReply &reply = status.reply;
    switch (column) {
    case Ping:
        // Loopback and LAN servers answer within the millisecond.
        return status.pingMicroseconds ? QString::number((*status.pingMicroseconds + 500) / 1000)
                                       : QString();
    case Players:
        return playersText(reply);
    case Map:
        return reply.map;
    case Game:
        return reply.game.isEmpty() ? reply.folder : reply.game;
    case ServerName:
        return reply.name;
    case Password:
        return yesNo(reply.password);
    case Vac:
        return yesNoOrUnknown(reply.vac);
    case Protocol:
        return reply.protocol > 0 ? QString::number(reply.protocol) : QString();
    default:
        return QString();
    }
}

QVariant StatusTableModel::sortKey(int row, int column) const {
    if (column == Address)
        return addressSortKey(entryAt(row));
    // Case does not part rows that read the same.
    if (column == Name || column == Map || column == Game || column == ServerName)
        return display(row, column).toString().toCaseFolded();
    const Result *result = resultOf(row);
    const bool checked = result && result->state == RowState::Checked;
    const bool answering = checked && result->status.state == ServerStatus::State::Answering;
    switch (column) {
    case Status:
        if (!result || result->state == RowState::NotChecked)
            return 5;
        if (result->state == RowState::Checking)
            return 4;
        return stateRank(result->status);
    case Ping:
        return answering && result->status.pingMicroseconds ? *result->status.pingMicroseconds
                                                            : std::numeric_limits<qint64>::max();
    case Players:
        return answering ? result->status.reply.players : -1;
    case Password:
        return answering ? int(result->status.reply.password) : -1;
    case Vac:
        return answering && result->status.reply.vac ? int(*result->status.reply.vac) : -1;
    case Protocol:
        return answering ? result->status.reply.protocol : -1;
    default:
        return {};
    }
}

QVariant StatusTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::ToolTipRole && section == Protocol)
        return tr("The server's network protocol: 46 for servers of the game's first years, "
                  "which only its first versions can join; 47 or 48 for later ones.");
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Address:
        return tr("Address");
    case Status:
        return tr("Status");
    case Ping:
        return tr("Ping (ms)");
    case Players:
        return tr("Players");
    case Map:
        return tr("Map");
    case Game:
        return tr("Game");
    case ServerName:
        return tr("Server's own name");
    case Password:
        return tr("Password");
    case Vac:
        return tr("VAC");
    case Protocol:
        return tr("Protocol");
    default:
        return {};
    }
}

StatusTargets StatusTableModel::beginCheck() {
    showPendingResults();
    m_checkKeys.clear();
    StatusTargets targets;
    QSet<Key> asked;
    for (const ServerEntry &entry : m_list.entries()) {
        const Key key = keyOf(entry);
        if (asked.contains(key))
            continue;
        asked.insert(key);
        targets.append({quint64(m_checkKeys.size()), entry.address, entry.port});
        m_checkKeys.append(key);
        m_results.insert(key, Result{RowState::Checking, {}});
    }
    m_countsStale = true;
    resultColumnsChanged(0, rowCount() - 1);
    emit resultsChanged();
    return targets;
}

void StatusTableModel::addResult(const ServerStatus &status) {
    if (status.key >= quint64(m_checkKeys.size()))
        return;
    const Key &key = m_checkKeys.at(qsizetype(status.key));
    auto found = m_results.find(key);
    const Result checked{RowState::Checked, status};
    if (!m_countsStale) {
        const int rows = m_rowsOfKey.value(key);
        countResult(found == m_results.end() ? nullptr : &found.value(), rows, -1);
        countResult(&checked, rows, +1);
    }
    if (found == m_results.end())
        m_results.insert(key, checked);
    else
        *found = checked;
    m_unshown.insert(key);
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void StatusTableModel::endCheck() {
    showPendingResults();
    bool dropped = false;
    for (auto it = m_results.begin(); it != m_results.end();) {
        if (it->state == RowState::Checking) {
            it = m_results.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    m_checkKeys.clear();
    m_countsStale = true;
    if (dropped) {
        resultColumnsChanged(0, rowCount() - 1);
        emit resultsChanged();
    }
}

void StatusTableModel::showPendingResults() {
    m_showTimer.stop();
    if (m_unshown.isEmpty())
        return;
    // One walk over the rows, telling the views of each run of rows whose
    // results came.
    int first = -1;
    const int count = rowCount();
    for (int row = 0; row <= count; ++row) {
        const bool changed = row < count && m_unshown.contains(keyOf(entryAt(row)));
        if (changed && first < 0)
            first = row;
        if (!changed && first >= 0) {
            resultColumnsChanged(first, row - 1);
            first = -1;
        }
    }
    m_unshown.clear();
    emit resultsChanged();
}

void StatusTableModel::resultColumnsChanged(int first, int last) {
    if (first > last)
        return;
    emit dataChanged(index(first, Status), index(last, ColumnCount - 1));
}

QList<int> StatusTableModel::silentRows() const {
    QList<int> rows;
    const int count = rowCount();
    for (int row = 0; row < count; ++row) {
        const ServerStatus *status = statusOf(row);
        if (status && status->didNotAnswer())
            rows.append(row);
    }
    return rows;
}

void StatusTableModel::countResult(const Result *result, int rows, int sign) const {
    if (!result || result->state != RowState::Checked || rows == 0)
        return;
    const int n = sign * rows;
    m_counts.checked += n;
    switch (result->status.state) {
    case ServerStatus::State::Answering:
        m_counts.answering += n;
        break;
    case ServerStatus::State::NoAnswer:
        m_counts.noAnswer += n;
        break;
    case ServerStatus::State::BadReply:
        m_counts.badReply += n;
        break;
    case ServerStatus::State::BadAddress:
        break;
    }
}

void StatusTableModel::countRows(int first, int last, int sign) {
    if (m_countsStale)
        return;
    for (int row = first; row <= last; ++row) {
        const Key key = keyOf(entryAt(row));
        m_rowsOfKey[key] += sign;
        m_counts.rows += sign;
        countResult(resultOf(row), 1, sign);
    }
}

StatusTableModel::Counts StatusTableModel::counts() const {
    if (!m_countsStale)
        return m_counts;
    m_counts = {};
    m_rowsOfKey.clear();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        ++m_rowsOfKey[keyOf(entryAt(row))];
        countResult(resultOf(row), 1, +1);
    }
    m_counts.rows = rows;
    m_countsStale = false;
    return m_counts;
}
