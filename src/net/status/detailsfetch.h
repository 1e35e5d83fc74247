// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/status/statusreply.h"
#include "net/datagram/datagramexchange.h"
#include "net/status/serverdetails.h"
#include "net/status/splitreply.h"
#include "net/status/statustarget.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

// The rules of asking one server for its players and rules, without a
// socket or a timer: a DatagramExchange like StatusScheduler, handed the
// time and every datagram from the server by DetailsClient's session, which
// sends what it returns. Only ever one server: the details are wanted for
// the row the user is looking at, and a new fetch replaces the one before.
//
// Every try asks both questions at once, each in the form the server's era
// knows: A2S_PLAYER and A2S_RULES for current servers, "players" and
// "rules" for the game's first ones, and both forms when the status check
// could not tell the era. The first whole reply of a kind decides it, and
// a question decided is not asked again. A challenge is answered with a new
// try that carries it (the tries start again), up to `maxChallenges`
// different ones; a challenge the fetch already holds answers a request
// sent before it came, and is passed over. Replies split over several
// datagrams are put together by SplitReply, whichever question they answer.
//
// At the end of a try's wait, a question still open is asked again, up to
// `tries` tries. After the last, it is Incomplete if some split reply still
// misses parts, NoAnswer otherwise. As in the status check, a packet that
// is no reply (or a part that breaks the rules of split replies) does not
// end the try at once, since a good reply may follow it; if none has come
// by the end of the try, the questions still open got a bad reply.
class DetailsFetch final : public DatagramExchange {
public:
    struct Pacing {
        int waitMs = 1000;
        int tries = 3;
        int maxChallenges = 5;
    };

    // Which requests a server answers, as far as its status reply tells.
    enum class Era {
        Unknown,
        // Answered A2S_INFO with an 'I' reply.
        Current,
        // The game's first servers (network protocol 46), which know only
        // the requests that are words.
        First,
    };
    // An 'I' reply comes from a current server; an info string, or an 'm'
    // reply of protocol 46, from a first one. Later 'm' replies come from
    // servers of the years between, which may know either form.
    static Era eraOf(const StatusReply &reply);

    // Starts asking `target`, forgetting the fetch before. A target whose
    // address cannot be asked is decided at once, as BadAddress, without a
    // packet.
    void start(const StatusTarget &target, Era era, const Pacing &pacing, qint64 nowNs);
    // Forgets the fetch: nothing more is sent, and no result comes.
    void stop();
    bool isRunning() const { return m_running; }
    // Both questions are decided; result() holds the outcome.
    bool isFinished() const override { return m_running && m_playersDone && m_rulesDone; }

    // Sends what is due and ends a try that is over, at `nowNs`.
    void advance(qint64 nowNs, std::vector<Outgoing> &out) override;
    // A datagram from `ipv4`:`port`; anything from another address is
    // dropped.
    void receive(quint32 ipv4, quint16 port, QByteArrayView packet, qint64 nowNs) override;
    // When advance() has something to do next; none once finished.
    std::optional<qint64> nextWakeNs() override;

    const ServerDetails &result() const { return m_result; }

private:
    void sendTry(qint64 now, std::vector<Outgoing> &out);
    void take(const DetailsReply &reply, qint64 now);
    // Decides the questions still open.
    void decideOpen(ServerDetails::State state);

    Pacing m_pacing;
    Era m_era = Era::Unknown;
    bool m_running = false;
    quint32 m_ipv4 = 0;
    quint16 m_port = 0;
    bool m_playersDone = false;
    bool m_rulesDone = false;
    int m_tries = 0;
    int m_challenges = 0;
    std::optional<quint32> m_challenge;
    // A try is due at m_sendAt.
    bool m_sendDue = false;
    qint64 m_sendAt = 0;
    bool m_inTry = false;
    qint64 m_deadline = 0;
    bool m_badSeen = false;
    SplitReply m_split;
    ServerDetails m_result;
};
