// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/datagramexchange.h"
#include "net/masters/masterpackets.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtGlobal>

#include <optional>
#include <vector>

// The rules of asking master servers for their lists, without a socket or a
// timer: the session that owns the socket hands it the time and every
// datagram that comes back, and sends what it returns; a test does the same
// with a clock of its own and bytes.
//
// Every master is asked at once, page by page: a page is asked again after
// `waitMs` without its reply, `tries` times in all, and a master that
// leaves a page unanswered is given up. A master whose list goes on past
// `maxPages` pages is stopped there, and the whole query stops once
// `maxAddresses` addresses have been found: a master that never ends its
// list, by mistake or on purpose, costs a bounded number of datagrams and
// of rows. The first request of each master goes out `sendIntervalMs`
// after the one before, so that a long list of masters does not leave as
// one burst.
//
// A reply from an address and port that was not asked, or from a master
// not waiting for a page, is not looked at. A page whose next sequence was
// read before is a repeat (a late answer to a page asked twice, or a master
// going round) and adds nothing. An address found before, from this master
// or another, is given once.
class MasterQuery final : public DatagramExchange {
public:
    using ServerAddress = MasterPackets::ServerAddress;

    struct Pacing {
        int waitMs = 2000;
        int tries = 3;
        int sendIntervalMs = 20;
        int maxPages = 16;
        int maxAddresses = 20000;
    };

    enum class Outcome {
        // Still being asked.
        Asking,
        // Its list to the end.
        Answered,
        // No page at all.
        NoAnswer,
        // Some pages, then one that never came.
        PageMissing,
        // Its list went on past a bound (pages, or all the addresses the
        // query keeps), or another master's reached the bound of addresses
        // first.
        StoppedAtBound,
    };

    struct MasterState {
        ServerAddress master;
        Outcome outcome = Outcome::Asking;
        // Pages read, and requests sent, over all its pages.
        int pages = 0;
        int requests = 0;
        // Addresses this master gave first.
        int found = 0;
    };

    // Starts asking `masters` at `nowNs` for the servers that `filter`
    // selects (see MasterPackets::request), ending any query before. A
    // master named twice is asked once.
    void start(const QList<ServerAddress> &masters, QByteArrayView filter, const Pacing &pacing,
               qint64 nowNs);
    // Forgets the query: nothing more is sent or read.
    void stop();
    bool isRunning() const { return m_running; }
    bool isFinished() const override { return m_running && m_open == 0; }

    // Sends what is due and gives up on the pages whose tries are over.
    void advance(qint64 nowNs, std::vector<Outgoing> &out) override;
    // A datagram from `ipv4`:`port`, received at `nowNs`.
    void receive(quint32 ipv4, quint16 port, QByteArrayView packet, qint64 nowNs) override;
    // When advance() has something to do next; none when it waits for
    // datagrams alone, or the query is over.
    std::optional<qint64> nextWakeNs() override;

    // The addresses found since the last call, each once over the query.
    QList<ServerAddress> takeAddresses();
    // Every master asked, in the order given.
    const QList<MasterState> &masters() const { return m_states; }
    int addressesFound() const { return int(m_seen.size()); }

private:
    struct Asking {
        enum class Phase { ToSend, Waiting, Done } phase = Phase::ToSend;
        // The sequence of the page being asked.
        quint32 sequence = 0;
        int triesOfPage = 0;
        qint64 sendAt = 0;
        qint64 deadline = 0;
        // Next sequences read, and sequences asked: a page's reply seen
        // twice, and a list that goes round.
        QSet<quint32> nextRead;
        QSet<quint32> asked;
    };

    void finish(int index, Outcome outcome);
    void stopAtBound();

    Pacing m_pacing;
    QByteArray m_filter;
    bool m_running = false;
    QList<MasterState> m_states;
    std::vector<Asking> m_pages;
    QHash<quint64, int> m_byAddress;
    QSet<quint64> m_seen;
    QList<ServerAddress> m_found;
    int m_open = 0;
};
