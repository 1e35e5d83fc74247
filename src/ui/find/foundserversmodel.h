// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "core/serverlist/serverkey.h"
#include "ui/status/serversortmodel.h"
#include "ui/status/statusresults.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The servers the masters listed, in the order they came, each with what
// the check found out about it, in the status window's columns. A row's
// name is the name its server gives.
class FoundServersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FoundServersModel(StatusResults &results, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void clear();
    // Appends the servers not found before.
    void addServers(const QList<ServerKey> &servers);
    const QList<ServerKey> &servers() const { return m_servers; }

    // The row as a row of the list would hold it: its address and port,
    // and its server's own name (empty before it answered).
    ServerEntry entryAt(int row) const;
    // Null unless the row's server is checked.
    const ServerStatus *statusOf(int row) const;
    StatusResults::State stateOf(int row) const;

private:
    void serversChanged(const QSet<ServerKey> &servers);

    StatusResults &m_results;
    QList<ServerKey> m_servers;
    QHash<ServerKey, int> m_rows;
};

// The found servers as the user narrows and sorts them. The filters keep
// only servers that answered, since only an answer tells how full a server
// is, what it plays and what it is called.
class FoundServersFilter : public ServerSortModel {
    Q_OBJECT
public:
    explicit FoundServersFilter(FoundServersModel &model, QObject *parent = nullptr);

    void setNotEmpty(bool on);
    void setNotFull(bool on);
    void setHideSteam(bool on);
    // Words looked for in the server's name and map, without regard to case.
    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool isFiltering() const;
    void refilter();

    FoundServersModel &m_model;
    bool m_notEmpty = false;
    bool m_notFull = false;
    bool m_hideSteam = false;
    QString m_text;
};
