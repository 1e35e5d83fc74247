// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

#include <QString>

class QWidget;
class UserDialogs;

// Join, as the main list and the status window both offer it: the game
// started, connected to the one selected row's server. Join acts on exactly
// one row; several selected rows join none, since a player plays on one
// server at a time and a second start would only fight the first.
namespace JoinServer {

// Why Join cannot be used on `selected`, the rows the user has chosen, in
// words for its tooltip; empty when it can.
QString whyNot(const ServerEntries &selected);

// The tooltip of a Join that can be used, naming its key.
QString tooltip(const QString &key);

// Starts the game connected to `row`'s server, reading the game folder and
// the join command from the settings at this moment. Whatever stands in the
// way, or a start that fails, is told in a Warning box. Returns whether the
// game was started; the program never waits for it.
bool join(const ServerEntry &row, UserDialogs &dialogs, QWidget *parent);

} // namespace JoinServer
