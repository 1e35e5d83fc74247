// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

#include <QString>

class JoinPlan;

// Join's words, as the main list and the status window both offer it: the
// game started, connected to the one selected row's server. Join acts on
// exactly one row; several selected rows join none, since a player plays
// on one server at a time and a second start would only fight the first.
// The Join itself is Joiner's.
namespace JoinServer {

// Why Join cannot be used on `selected`, the rows the user has chosen, in
// words for its tooltip; empty when it can.
QString whyNot(const ServerEntries &selected);

// The tooltip of a Join that can be used, naming its key.
QString tooltip(const QString &key);

// What stands in the way of `plan`, with what to do about it.
QString problemText(const JoinPlan &plan);
// `plan` could not be started, for the system's reason `why`.
QString startFailure(const JoinPlan &plan, const QString &why);

// A server's text in a sentence: one that runs past what a folder name may
// be is cut, so that a hostile reply cannot stretch a box off the screen.
QString shownText(const QString &text);

// The warning about a server of the Steam version, `name` (its own name,
// or its address) speaking `protocol`, for the game version in the
// settings.
QString steamWarning(const QString &name, int protocol);

// Why the password dialog cannot take `text`; empty when it can.
QString passwordRefusal(const QString &text);

} // namespace JoinServer
