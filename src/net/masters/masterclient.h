// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/datagramclient.h"
#include "net/masters/masterquery.h"

#include <QByteArray>
#include <QList>

// Asks master servers for their lists of servers, in the event loop:
// start() returns at once, and the addresses come as signals, a batch a
// wake-up, each address once. What is asked when, and what the replies
// mean, is MasterQuery's; the session carries its datagrams and wakes it.
// stop() ends the query: nothing more is sent, and nothing more is told.
class MasterClient : public DatagramClient<MasterQuery> {
    Q_OBJECT
public:
    using DatagramClient::DatagramClient;

    // Asks `masters` for the servers `filter` selects (see
    // MasterPackets::request), ending any query still running.
    void start(const QList<MasterQuery::ServerAddress> &masters, const QByteArray &filter) {
        run(masters, filter);
    }
    // Every master of the last query, with how it went.
    const QList<MasterQuery::MasterState> &masters() { return exchange().masters(); }

signals:
    // The addresses found since the last batch; `finished` with the last,
    // once every master has its outcome.
    void batchReady(const QList<MasterQuery::ServerAddress> &found, bool finished);

private:
    void exchangeAdvanced(bool finished) override;
};
