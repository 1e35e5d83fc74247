// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/datagramsession.h"

// A query client of one protocol: a DatagramSession that owns the
// protocol's exchange and the pacing of its next run. `Exchange` is a
// DatagramExchange with a Pacing, started as StatusScheduler and
// DetailsFetch are, with what to ask, then the pacing and the time. A client
// adds its own start(), which hands what to ask to run(), and tells what
// each wake-up decided from exchangeAdvanced().
template <typename Exchange> class DatagramClient : public DatagramSession {
public:
    using Pacing = typename Exchange::Pacing;

    // With the real time; a clock of its own for tests. One clock serves
    // one client: it holds one wake-up at a time.
    explicit DatagramClient(QObject *parent = nullptr) : DatagramSession(nullptr, parent) {}
    explicit DatagramClient(WakeClock *clock, QObject *parent = nullptr)
        : DatagramSession(clock, parent) {}
    // The run ends before the exchange it drives goes.
    ~DatagramClient() override { stop(); }

    // For the next start().
    void setPacing(const Pacing &pacing) { m_pacing = pacing; }
    const Pacing &pacing() const { return m_pacing; }

protected:
    // Starts the exchange on `asked`, with the pacing and the time, and a
    // run of it, ending the run before without a word of it.
    template <typename... Asked> void run(const Asked &...asked) {
        m_exchange.start(asked..., m_pacing, nowNs());
        startRun(m_exchange);
    }
    Exchange &exchange() { return m_exchange; }

private:
    Pacing m_pacing;
    Exchange m_exchange;
};
