// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/status/statusreply.h"

#include <QtGlobal>

#include <optional>

// What a check found out about one row of the list. `key` is the caller's
// own: the check hands it back untouched so that a window can find the row.
struct ServerStatus {
    enum class State {
        // A whole 'I', 'm' or info-string reply came; `reply` holds it.
        Answering,
        // Nothing came back from any try.
        NoAnswer,
        // Something came back that is not a reply to the question, or the
        // server asked for a challenge more often than a server should.
        BadReply,
        // The row's texts are not an IPv4 address and port that can be
        // asked; nothing was sent.
        BadAddress,
    };

    quint64 key = 0;
    State state = State::NoAnswer;
    // From sending the request that got the answer to receiving it.
    std::optional<qint64> pingMicroseconds;
    // How many tries went to the server, challenged ones included. Each try
    // is one request of each kind the server may know.
    int requests = 0;
    StatusReply reply;

    // The rows that "Remove servers that did not answer" takes out: servers
    // that were asked and stayed silent. A bad reply is an answer from a
    // living server, and a row that could not be asked was never given the
    // chance.
    bool didNotAnswer() const { return state == State::NoAnswer; }
};
