// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/serverlist/serverkey.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

class LineReader;
class LineWriter;

// The rows of the server list. While the program runs this model is the one
// store of the favourites: the loader fills it, the editing commands change
// it and the saver reads it back out. Rows are addressed by position, 1-based
// as the list shows them; callers pass only indices in range.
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
    ServerEntry entryAt(int index) const { return m_rows.at(index - 1); }
    const ServerEntries &entries() const { return m_rows; }

    void appendEntry(const ServerEntry &entry);
    void appendEntries(const ServerEntries &entries);
    void insertEntry(int index, const ServerEntry &entry);
    void removeEntry(int index);
    // Gives the row at `index` another name, in place: the row keeps its
    // position and the view its selection.
    void renameEntry(int index, const QString &name);
    // Removes the rows at the given 1-based indices, in any order; the rows
    // that stay keep their order.
    void removeEntries(QList<int> indices);
    void clearEntries();
    // clearEntries() followed by appendEntries(), as one change for the view.
    void replaceEntries(const ServerEntries &entries);

    // Whether a row other than `skipIndex` (0 skips none) has exactly this
    // address and port text. The name is not compared.
    bool isListed(const QString &address, const QString &port, int skipIndex = 0) const;

    void writeBlocks(LineWriter &out) const;
    // Appends the entry blocks read from `in`. With `skipDuplicates`, an
    // entry already listed (also by this same read) is dropped. Returns false
    // when a block was cut short; the rows read before it stay.
    bool readBlocks(LineReader &in, bool skipDuplicates);

private:
    void addKey(const ServerEntry &entry);
    void dropKey(const ServerEntry &entry);

    ServerEntries m_rows;
    // How many rows carry each address and port, so that the duplicate test
    // stays cheap on long lists.
    QHash<ServerKey, int> m_keyCounts;
    QIcon m_icon;
};
