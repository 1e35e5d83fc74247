// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/playerstablemodel.h"

// Replaces the whole list between a begin and an end of a model reset, so attached views drop
// their rows and selection and read every row again, rather than being told of single inserts or
// removals.
void PlayersTableModel::setPlayers(const QList<PlayerEntry> &players) {
    beginResetModel();
    m_players = players;
    endResetModel();
}

// Hours are not wrapped into days. For example, 3725 seconds gives 1 hour, (3725 / 60) % 60 = 2
// minutes and 3725 % 60 = 5 seconds, shown as "1:02:05". 90000 seconds gives "25:00:00".
QString PlayersTableModel::timeText(std::optional<qint64> seconds) {
    if (!seconds)
        return {};
    const qint64 s = *seconds;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A flat table: only the invisible root has rows, so no row can have children.
int PlayersTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_players.size());
}

int PlayersTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlayersTableModel::data(const QModelIndex &index, int role) const {
    // An index past the list's end gives an empty QVariant rather than reading out of range.
    if (!index.isValid() || index.row() >= m_players.size())
        return {};
    const PlayerEntry &player = m_players.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case Name:
            return player.name;
        case Score:
            return QString::number(player.score);
        case Time:
            return timeText(player.secondsPlayed);
        }
        return {};
    // Scores go out as numbers, so 10 sorts after 9 and not before it as the text "10" would. An
    // unknown time becomes -1, which puts it below every real time, including 0.
    case SortRole:
        switch (index.column()) {
        case Name:
            return player.name;
        case Score:
            return player.score;
        case Time:
            return player.secondsPlayed.value_or(-1);
        }
        return {};
    // Names sit on the left; the numbers sit on the right, so their digits line up.
    case Qt::TextAlignmentRole:
        return index.column() == Name ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (index.column() == Name)
            return player.name.isEmpty() ? tr("No name yet: still connecting.") : player.name;
        // The Time cell is blank when the server gave no time, so the tooltip gives the reason.
        if (index.column() == Time && !player.secondsPlayed)
            return tr("The server gave no time that can be shown.");
        return {};
    default:
        return {};
    }
}

QVariant PlayersTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Score:
        return tr("Score");
    case Time:
        return tr("Time played");
    }
    return {};
}
