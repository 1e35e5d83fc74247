// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/datagramexchange.h"
#include "net/status/serverstatus.h"
#include "net/status/statustarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QtGlobal>

#include <deque>
#include <optional>
#include <vector>

// The rules of a status check, without a socket or a timer: which server is
// asked when, how often, and what each one came out as. It is the
// DatagramExchange that StatusClient's session drives: the session hands it
// the time and every datagram that comes back, and sends what it returns; a
// test does the same with a clock of its own and bytes.
//
// Every try asks a server three questions at once, to the same address and
// port: A2S_INFO (with the challenge the server asked for, if it did),
// "details" and "infostring". Servers of the game's first years (network
// protocol 46) know only the last two, current ones the first. The first
// whole reply of any kind decides the server; replies that come after it,
// of whatever kind, are not looked at. The ping runs from the latest try
// sent to the server.
//
// The pacing follows QStat's: one try every `sendIntervalMs` on average,
// `waitMs` for each try and `tries` tries before a server counts as silent,
// and at most `maxInFlight` servers waiting for an answer. A try's three
// datagrams go out together and count as one step of the rate: the line
// sees 52 bytes instead of 25 at each step, and a check takes as long as
// before. The tries go out `batch` at a time, one batch every `batch` x
// `sendIntervalMs`: the line sees the same rate, and the client wakes a
// quarter as often to send. Each wake-up costs the process more than the
// work done at it (docs/performance.md).
//
// The send rate is what spares the line; the bound on servers in flight
// only bounds what a check holds at once, and by default it is wait / send
// interval. A server that never answers holds its place for three tries of
// a second and takes three sends; 200 such servers use every send the rate
// allows in those three seconds, so the rate alone sets the pace even when
// every server is silent.
//
// A challenge is answered with a new try (the tries start again) up to
// `maxChallenges` times; a further challenge makes the reply bad. An
// undecodable packet from the server does not end the try at once, since a
// good reply may follow it; if none comes before the try's wait is over,
// the server gave a bad reply.
class StatusScheduler final : public DatagramExchange {
public:
    struct Pacing {
        int maxInFlight = 200;
        int sendIntervalMs = 5;
        int batch = 4;
        int waitMs = 1000;
        int tries = 3;
        int maxChallenges = 5;
    };

    // Starts a check of `targets` at `nowNs`, ending the one before. Rows
    // whose address cannot be asked are decided at once, as BadAddress,
    // without a packet; like every result, they wait in takeResults().
    void start(const StatusTargets &targets, const Pacing &pacing, qint64 nowNs);
    // Forgets the check: nothing more is sent, and the servers not yet
    // decided get no result.
    void stop();
    bool isRunning() const { return m_running; }
    // Every target has its result; the check is over.
    bool isFinished() const override { return m_running && m_done == m_total; }

    // Sends what is due and gives up on the tries that are over, at `nowNs`.
    // The datagrams to send are appended to `out`.
    void advance(qint64 nowNs, std::vector<Outgoing> &out) override;
    // A datagram from `ipv4`:`port`, received at `nowNs`. Anything from an
    // address that was not asked, or from a server already decided, is
    // dropped.
    void receive(quint32 ipv4, quint16 port, QByteArrayView packet, qint64 nowNs) override;
    // When advance() has something to do next; none when it has nothing to
    // do until a datagram comes, or the check is over.
    std::optional<qint64> nextWakeNs() override;

    // The results decided since the last call, in the order they were.
    QList<ServerStatus> takeResults();
    // Targets decided so far, and all the targets of the check.
    int done() const { return m_done; }
    int total() const { return m_total; }

private:
    struct Server {
        quint32 ipv4 = 0;
        quint16 port = 0;
        QList<quint64> keys;
        enum class Phase { Waiting, InFlight, Done } phase = Phase::Waiting;
        // Tries since the check began or the last challenge.
        int tries = 0;
        int requests = 0;
        int challenges = 0;
        std::optional<quint32> challenge;
        qint64 sentAt = 0;
        // Bumped at every try and challenge; a deadline with an older
        // number belongs to a try that is over.
        quint32 serial = 0;
        bool queued = false;
        bool badSeen = false;
    };
    struct Deadline {
        qint64 at = 0;
        int server = 0;
        quint32 serial = 0;
    };

    void expireDeadlines(qint64 now);
    void sendDue(qint64 now, std::vector<Outgoing> &out);
    // The server whose try goes next: a retry or an answer to a challenge
    // before a server not yet asked; -1 when none may go now.
    int nextToSend();
    bool canAskNew() const {
        return m_inFlight < m_pacing.maxInFlight && m_nextUnasked < m_servers.size();
    }
    void send(int index, qint64 now, std::vector<Outgoing> &out);
    void conclude(int index, ServerStatus::State state, const StatusReply &reply = {},
                  std::optional<qint64> pingMicroseconds = std::nullopt);
    static quint64 addressKey(quint32 ipv4, quint16 port) { return (quint64(ipv4) << 16) | port; }

    Pacing m_pacing;
    bool m_running = false;
    std::vector<Server> m_servers;
    QHash<quint64, int> m_byAddress;
    // Servers in flight that need a try now: a retry or an answer to a
    // challenge. They go before servers not yet asked.
    std::deque<int> m_sendQueue;
    std::size_t m_nextUnasked = 0;
    // In the order of their times, since every try waits equally long.
    std::deque<Deadline> m_deadlines;
    int m_inFlight = 0;
    qint64 m_nextSendAt = 0;
    int m_done = 0;
    int m_total = 0;
    QList<ServerStatus> m_results;
    // The requests never change but for a challenge; made once, and shared
    // by every datagram that carries them.
    QByteArray m_infoRequest;
    QByteArray m_detailsRequest;
    QByteArray m_infoStringRequest;
};
