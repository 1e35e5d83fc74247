// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/status/statuscolumns.h"
#include "ui/status/statusresults.h"

#include <QIdentityProxyModel>
#include <QList>

class ServerListModel;
struct ServerEntry;

// The rows of the server list, in the list's order, with the columns of
// what the checks found out about each server. The rows are the list's own:
// the proxy follows them as they come, go and change, so nothing is asked
// again when the list changes. The results are the store's, by server.
class StatusTableModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using Column = StatusColumns::Column;

    // The rows of the table as they are now, by what they came out as.
    struct Counts {
        int rows = 0;
        // Rows with a result, whatever it is.
        int checked = 0;
        int answering = 0;
        int noAnswer = 0;
        int badReply = 0;
        friend bool operator==(const Counts &, const Counts &) = default;
    };

    StatusTableModel(ServerListModel &list, StatusResults &results, QObject *parent = nullptr);

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;

    // The list's distinct servers, each now being checked.
    StatusTargets beginCheck();

    // A server listed twice counts twice, and a row taken out of the list
    // during a check counts no more: the counts add up to the rows the
    // table holds.
    Counts counts() const;

    // Rows are 0-based, as the model's.
    StatusResults::State rowState(int row) const;
    // Null unless the row is checked.
    const ServerStatus *statusOf(int row) const;
    const ServerEntry &entryAt(int row) const;
    // "address:port", as the finder and the edit dialog take it.
    QString addressText(int row) const;
    // The row's columns, separated by tabs, as a copied row holds them.
    QString rowText(int row) const;

    // The rows whose server did not answer.
    QList<int> silentRows() const;

    StatusResults &results() const { return m_results; }

private:
    const StatusResults::Result *resultOf(int row) const;
    // The store told of the results of `servers`.
    void serversChanged(const QSet<ServerKey> &servers);
    void resultColumnsChanged(int first, int last);

    ServerListModel &m_list;
    StatusResults &m_results;
    // Counted afresh after any change of the rows or the results, when next
    // asked for: at most once a show of results.
    mutable Counts m_counts;
    mutable bool m_countsStale = true;
};
