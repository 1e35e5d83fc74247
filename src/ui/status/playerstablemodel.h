// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/status/detailsreply.h"

#include <QAbstractTableModel>
#include <QList>

// Who is playing on one server, as its players reply lists them and in
// that order: name, score and time played. Bots are listed like everyone
// else; the reply does not tell them apart.
class PlayersTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Score, Time, ColumnCount };
    // Scores and times sort as numbers; a time the server did not give
    // sorts before every other.
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setPlayers(const QList<PlayerEntry> &players);
    const QList<PlayerEntry> &players() const { return m_players; }

    // h:mm:ss, hours unbounded; empty when unknown.
    static QString timeText(std::optional<qint64> seconds);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<PlayerEntry> m_players;
};
