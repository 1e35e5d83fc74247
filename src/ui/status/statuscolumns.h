// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/status/statusresults.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

struct ServerEntry;

// What a table of servers shows in each column, for a row and its server's
// result: the status window's table over the list, and any other table of
// servers with results, show and sort them alike.
class StatusColumns {
    Q_DECLARE_TR_FUNCTIONS(StatusColumns)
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
        // hand can join (a password, VAC), and so that a copied row keeps every
        // older column where it was.
        Protocol,
        // The mod's folder, which Join hands to the game: after the older
        // columns for the same reason.
        Folder,
        ColumnCount
    };

    // The typed value a column sorts by (see lessThan()).
    static constexpr int SortRole = Qt::UserRole + 1;

    // What a table of servers holds for `role` in a cell of `column`: its
    // text, sort value, tooltip and alignment. `result` is null for a
    // server never checked.
    static QVariant data(int column, int role, const ServerEntry &row,
                         const StatusResults::Result *result);
    // The cell's text.
    static QString display(int column, const ServerEntry &row, const StatusResults::Result *result);
    // The value the column sorts by: a number, or a text compared as the
    // user's language orders words; none (an invalid QVariant) where the row
    // has no value, as a column of the answer for a server that did not give
    // one.
    static QVariant sortValue(int column, const ServerEntry &row,
                              const StatusResults::Result *result);
    // A null QVariant where the cell has none.
    static QVariant toolTip(int column, const ServerEntry &row,
                            const StatusResults::Result *result);
    static QVariant headerData(int section, int role);
    // Whether `left` sorts before `right`, ascending: numbers by value, before
    // texts, which sort by the user's language. Rows without a value are left
    // to the caller, who puts them last in either direction.
    static bool lessThan(const QVariant &left, const QVariant &right);

    // What a cell of the column is made wide enough for, besides the
    // column's caption.
    static QLatin1StringView widthSample(int column);

    // The text of every column of a row, as a copied row holds them.
    static QString rowText(const ServerEntry &row, const StatusResults::Result *result);
};
