// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/datagramclient.h"
#include "net/status/serverstatus.h"
#include "net/status/statusscheduler.h"
#include "net/status/statustarget.h"

#include <QList>

// What one wake-up of a check decided.
struct StatusBatch {
    QList<ServerStatus> statuses;
    // Targets decided so far, of all the targets of the check.
    int done = 0;
    int total = 0;
    // Every target has its result; the client is no longer running.
    bool finished = false;
};

// Asks servers what they are running and reports one ServerStatus per
// target. Everything happens in the event loop: start() returns at once,
// the results come as signals, and the caller's window stays responsive.
//
// What is asked when, and what the answers mean, is StatusScheduler's; the
// session carries its datagrams and wakes it. One UDP socket serves a whole
// check and is closed at its end, so a late answer from one check is never
// taken for an answer in the next. Replies are matched to targets by the
// sender's address and port; anything from elsewhere is dropped. Rows with
// the same address and port are asked once and all get the result.
//
// stop() ends the check: nothing more is sent, no further signal comes for
// it, and the targets not yet decided get no result. failed() tells that
// the socket could not be opened: the check ends with no result, as no
// server may be called silent when nothing could be asked.
class StatusClient : public DatagramClient<StatusScheduler> {
    Q_OBJECT
public:
    using DatagramClient::DatagramClient;

    // Starts a check of `targets`, ending any check still running. Targets
    // whose address cannot be asked get State::BadAddress without a packet
    // sent. Results, progress and the end come later, as signals, never
    // from inside start().
    void start(const StatusTargets &targets) { run(targets); }

signals:
    // The results of one wake-up, at most one batch a wake-up, told once
    // the client's own state has followed them: a receiver may stop or
    // start a check from here.
    void batchReady(const StatusBatch &batch);

private:
    void exchangeAdvanced(bool finished) override;
};
