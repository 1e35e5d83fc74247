// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/datagramclient.h"
#include "net/status/detailsfetch.h"
#include "net/status/serverdetails.h"
#include "net/status/statustarget.h"

// Asks one server for its players and rules, in the event loop: start()
// returns at once and the outcome comes as a signal. What is asked when,
// and what the answers mean, is DetailsFetch's; the session carries its
// datagrams and wakes it. Each fetch has a socket of its own, closed at its
// end, so that a late answer to the fetch before is never taken for this
// one's. stop() ends the fetch, and no signal comes for it; failed() tells
// that the socket could not be opened, and nothing was asked.
class DetailsClient : public DatagramClient<DetailsFetch> {
    Q_OBJECT
public:
    using DatagramClient::DatagramClient;

    // Starts asking `target`, ending the fetch before without a signal for
    // it. The outcome comes later, never from inside start().
    void start(const StatusTarget &target, DetailsFetch::Era era) { run(target, era); }

signals:
    // Told once the client has stopped: a receiver may start another fetch.
    void finished(const ServerDetails &details);

private:
    void exchangeAdvanced(bool done) override;
};
