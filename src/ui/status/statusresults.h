// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverkey.h"
#include "net/status/serverstatus.h"
#include "net/status/statustarget.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

// What the checks found out, by server: the one store of results that the
// tables over it present. A renamed row keeps its server's result, a row
// brought back by Undo finds it again, and a row whose address or port
// changed has none until the next check, because the key is the address and
// port as written.
class StatusResults : public QObject {
    Q_OBJECT
public:
    enum class State { NotChecked, Checking, Checked };

    struct Result {
        State state = State::NotChecked;
        ServerStatus status;
    };

    explicit StatusResults(QObject *parent = nullptr);

    // A check of `servers` begins, each once however often it is listed:
    // each is now being checked, and its target's key is its place in the
    // check. Results of a check before are dropped.
    StatusTargets beginCheck(const QList<ServerKey> &servers);
    // A result of the check begun last, by the target's key. It is in the
    // store from the next show on (see shown()).
    void addResult(const ServerStatus &status);
    // The check is over; the servers it left without a result are not
    // checked.
    void endCheck();

    // Null for a server never checked.
    const Result *find(const ServerKey &server) const;
    State stateOf(const ServerKey &server) const;
    // Null unless the server is checked.
    const ServerStatus *statusOf(const ServerKey &server) const;

    // Tells the tables at once of the results that came since the last
    // time, rather than with the next show.
    void showPending();

signals:
    // The results of `servers` changed. Results come one datagram at a
    // time, and a sorted table re-sorts at every change: they are told at
    // most every few tens of milliseconds, a batch at a time.
    void shown(const QSet<ServerKey> &servers);
    // Every result may have changed: a check began, or one ended with
    // servers it never decided.
    void allChanged();

private:
    QHash<ServerKey, Result> m_results;
    // The servers of the check begun last, by their targets' keys.
    QList<ServerKey> m_checked;
    // Results not yet told to the tables, which show only what they were
    // told: a table's rows and its counts never disagree.
    QHash<ServerKey, ServerStatus> m_unshown;
    QTimer m_showTimer;
};
