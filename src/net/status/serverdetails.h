// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/status/detailsreply.h"

#include <QList>
#include <QtGlobal>

// What a details fetch found out about one server: its players and its
// rules, each asked for on its own and each with its own outcome, since a
// server may answer one and not the other.
struct ServerDetails {
    enum class State {
        // A whole reply came; the list holds it (and may be empty).
        Read,
        // Nothing came back from any try.
        NoAnswer,
        // Parts of a split reply came, but not all of them, by the last
        // try's end.
        Incomplete,
        // Something came back that is not a reply, a split reply broke the
        // rules of one, or the server asked for a challenge too often.
        BadReply,
        // The row's texts are not an address that can be asked; nothing
        // was sent.
        BadAddress,
    };

    // The caller's own, handed back untouched.
    quint64 key = 0;
    State playersState = State::NoAnswer;
    State rulesState = State::NoAnswer;
    QList<PlayerEntry> players;
    QList<RuleEntry> rules;
};
