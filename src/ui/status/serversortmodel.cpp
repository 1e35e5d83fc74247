// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/serversortmodel.h"

#include "ui/status/statuscolumns.h"

ServerSortModel::ServerSortModel(QObject *parent) : QSortFilterProxyModel(parent) {
    setSortRole(StatusColumns::SortRole);
}

bool ServerSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const {
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    if (a.isValid() && b.isValid()) {
        if (StatusColumns::lessThan(a, b))
            return true;
        if (StatusColumns::lessThan(b, a))
            return false;
    } else if (a.isValid() != b.isValid()) {
        // The view turns the order round for a descending sort; the rows
        // without a value are turned round with it unless they are put
        // first for it.
        return a.isValid() == (sortOrder() == Qt::AscendingOrder);
    }
    // A stable order among equals, in either direction.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}
