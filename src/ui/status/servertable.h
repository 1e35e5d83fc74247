// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QAbstractItemModel;
class QTableView;

// A table of servers in the status columns, as every window that shows one
// sets it up: whole rows selected, nothing edited, sorted by a click on a
// header (a third click goes back to the rows' own order), and each column
// wide enough for its caption and a typical cell.
namespace ServerTable {
// Shows `model` in `table`, without the columns `hidden`. Returns the width
// of the columns shown.
int setUp(QTableView &table, QAbstractItemModel *model, const QList<int> &hidden = {});
} // namespace ServerTable
