// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/serverlist/serverkey.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include <optional>

// The rows of the server list. While the program runs this model is the one
// store of the favourites: the loader fills it, the editing commands change
// it and the saver reads it back out. Rows are addressed by position, as Qt
// counts them, from 0; callers pass only rows in range.
class ServerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ServerListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    int entryCount() const { return static_cast<int>(m_rows.size()); }
    ServerEntry entryAt(int row) const { return m_rows.at(row); }
    const ServerEntries &entries() const { return m_rows; }

    void appendEntries(const ServerEntries &entries);
    // Puts the entry at `row`, from 0 to entryCount(): the rows from there on
    // move down by one.
    void insertEntry(int row, const ServerEntry &entry);
    void removeEntry(int row);
    // Gives the row another name, in place: the row keeps its position and
    // the view its selection.
    void renameEntry(int row, const QString &name);
    // Removes the given rows, in any order; the rows that stay keep their
    // order.
    void removeEntries(QList<int> rows);
    void clearEntries();
    // clearEntries() followed by appendEntries(), as one change for the view.
    void replaceEntries(const ServerEntries &entries);

    // Whether a row other than `skipRow` (none when not given) has exactly
    // this address and port text. The name is not compared.
    bool isListed(const QString &address, const QString &port,
                  std::optional<int> skipRow = std::nullopt) const;

private:
    void addKey(const ServerEntry &entry);
    void dropKey(const ServerEntry &entry);

    ServerEntries m_rows;
    // How many rows carry each address and port, so that the duplicate test
    // stays cheap on long lists.
    QHash<ServerKey, int> m_keyCounts;
    QIcon m_icon;
};
