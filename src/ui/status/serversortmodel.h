// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>

// A table of servers as the user sorts it: each column by the typed value
// of its sort role (StatusColumns::lessThan), and the rows that have no
// value in the column (a server that did not answer has no map, no players
// and no ping) last, whichever way the column is sorted, so that the
// answers the user sorted for come first. Rows that sort alike keep the
// order of the table below.
class ServerSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ServerSortModel(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
