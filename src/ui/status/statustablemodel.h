// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/status/serverstatus.h"
#include "net/status/statustarget.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>

class ServerListModel;
struct ServerEntry;

// The rows of the server list, in the list's order, beside what the checks
// found out about each. The rows are the list's own, followed through its
// signals as rows come, go and change, so nothing is asked again when the
// list changes. Results are kept by the row's address and port texts: a
// renamed row keeps its status, a row brought back by Undo finds its status
// again, and a row whose address or port changed is "not checked" until
// the next check.
class StatusTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Name,
        Address,
        Status,
        Ping,
        Players,
        Map,
        Game,
        ServerName,
        Password,
        Vac,
        // Last, beside the other two things that decide whether the game in
        // hand can join (a password, VAC), and so that a copied row keeps
        // every older column where it was.
        Protocol,
        ColumnCount
    };
    // What a column sorts by: numbers as numbers, addresses by their parts,
    // and rows without an answer after those with one.
    static constexpr int SortRole = Qt::UserRole + 1;

    enum class RowState { NotChecked, Checking, Checked };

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

    explicit StatusTableModel(ServerListModel &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A check of every row begins: the targets are the list's distinct
    // address and port texts, each now being checked.
    StatusTargets beginCheck();
    // A result of the check begun last, by the target's key.
    void addResult(const ServerStatus &status);
    // The check is over; the rows it left without a result are not checked.
    void endCheck();

    // Follows every change of the rows and the results, so that a count
    // line always adds up to the rows the table holds: a server listed
    // twice counts twice, and a row taken out of the list during a check
    // counts no more.
    Counts counts() const;

    // Rows are 0-based, as the model's.
    // Whether the row has a result, or is waiting for one.
    RowState rowState(int row) const;
    // Null unless the row is checked.
    const ServerStatus *statusOf(int row) const;
    const ServerEntry &entryAt(int row) const;
    // "address:port", as the finder and the edit dialog take it.
    QString addressText(int row) const;

    // The rows whose server did not answer.
    QList<int> silentRows() const;

    // Shows the results that came since the last time at once, rather than
    // with the next batch.
    void showPendingResults();

signals:
    // Results were shown or dropped; counts may have changed.
    void resultsChanged();

private:
    using Key = QPair<QString, QString>;
    struct Result {
        RowState state = RowState::NotChecked;
        ServerStatus status;
    };

    static Key keyOf(const ServerEntry &entry);
    const Result *resultOf(int row) const;
    // Adds `sign` times what `rows` rows with `result` count.
    void countResult(const Result *result, int rows, int sign) const;
    void countRows(int first, int last, int sign);
    QVariant display(int row, int column) const;
    QVariant sortKey(int row, int column) const;
    void resultColumnsChanged(int first, int last);

    ServerListModel &m_list;
    QHash<Key, Result> m_results;
    // The targets of the check begun last, by their keys.
    QList<Key> m_checkKeys;
    // Kept up to date as rows and results come and go, and counted afresh
    // after the changes that would take as long to follow one by one (a
    // reset, an edited row, a check begun or ended).
    mutable Counts m_counts;
    mutable QHash<Key, int> m_rowsOfKey;
    mutable bool m_countsStale = true;
    // Results in the model but not yet told to the views: results come one
    // datagram at a time, and a sorted view re-sorts at every change.
    QSet<Key> m_unshown;
    QTimer m_showTimer;
};
