// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/statusscheduler.h"

#include "core/status/queryaddress.h"
#include "net/status/statuspackets.h"

#include <algorithm>

namespace {

// Deadlines and send times are in nanoseconds, the pacing in milliseconds.
constexpr qint64 kNsPerMs = 1'000'000;

} // namespace

void StatusScheduler::start(const StatusTargets &targets, const Pacing &pacing, qint64 nowNs) {
    // Ends any previous check first, so servers and results from it never mix with this one's.
    stop();
    m_running = true;
    m_pacing = pacing;
    // The floors keep a check from stalling: with no place in flight, no try or an empty batch
    // nothing would go out, and a negative interval would pull the next send time backward.
    m_pacing.maxInFlight = std::max(1, m_pacing.maxInFlight);
    m_pacing.tries = std::max(1, m_pacing.tries);
    m_pacing.batch = std::max(1, m_pacing.batch);
    m_pacing.sendIntervalMs = std::max(0, m_pacing.sendIntervalMs);
    // The requests survive stop(), so they are built only at the first start.
    if (m_detailsRequest.isEmpty()) {
        m_infoRequest = StatusPackets::infoRequest();
        m_detailsRequest = StatusPackets::detailsRequest();
        m_infoStringRequest = StatusPackets::infoStringRequest();
    }

    // The total counts rows, not servers: two rows with one address count twice, and conclude()
    // adds one to m_done for each row.
    m_total = int(targets.size());
    for (const StatusTarget &target : targets) {
        const std::optional<QueryAddress> to = QueryAddress::parse(target.address, target.port);
        if (!to) {
            ServerStatus status;
            status.key = target.key;
            status.state = ServerStatus::State::BadAddress;
            m_results.append(status);
            ++m_done;
            continue;
        }
        const quint64 address = addressKey(to->ipv4, to->port);
        auto found = m_byAddress.constFind(address);
        // Rows naming the same address and port share one server and are asked once; each row's
        // key is kept for its result.
        if (found == m_byAddress.constEnd()) {
            found = m_byAddress.insert(address, int(m_servers.size()));
            Server server;
            server.ipv4 = to->ipv4;
            server.port = to->port;
            m_servers.push_back(server);
        }
        m_servers[std::size_t(*found)].keys.append(target.key);
    }
    m_nextSendAt = nowNs;
}

void StatusScheduler::stop() {
    m_running = false;
    m_servers.clear();
    m_byAddress.clear();
    m_sendQueue.clear();
    m_deadlines.clear();
    m_results.clear();
    m_nextUnasked = 0;
    m_inFlight = 0;
    m_done = 0;
    m_total = 0;
}

void StatusScheduler::advance(qint64 nowNs, std::vector<Outgoing> &out) {
    if (!m_running)
        return;
    // Expiring first lets a retry queued by a try that ran out go out in this same call.
    expireDeadlines(nowNs);
    sendDue(nowNs, out);
}

std::optional<qint64> StatusScheduler::nextWakeNs() {
    if (!m_running || isFinished())
        return std::nullopt;
    // The deadlines of tries that are over (answered, challenged) would wake
    // the loop for nothing.
    while (!m_deadlines.empty()) {
        const Deadline &front = m_deadlines.front();
        const Server &server = m_servers[std::size_t(front.server)];
        if (server.phase == Server::Phase::InFlight && server.serial == front.serial)
            break;
        m_deadlines.pop_front();
    }
    // While tries wait to go out, a try that runs out before the next send
    // is seen to at that send: its retry could not go out sooner, and a
    // server given up is told less than one send interval late. Each
    // wake-up costs more than the work it does, and this spares one for most
    // tries.
    if (!m_sendQueue.empty() || canAskNew())
        return m_nextSendAt;
    if (!m_deadlines.empty())
        return m_deadlines.front().at;
    return std::nullopt;
}

QList<ServerStatus> StatusScheduler::takeResults() {
    return std::exchange(m_results, {});
}

void StatusScheduler::expireDeadlines(qint64 now) {
    while (!m_deadlines.empty() && m_deadlines.front().at <= now) {
        const Deadline deadline = m_deadlines.front();
        m_deadlines.pop_front();
        Server &server = m_servers[std::size_t(deadline.server)];
        if (server.phase != Server::Phase::InFlight || server.serial != deadline.serial)
            continue;
        // An undecodable packet seen at any time before this deadline makes the server BadReply,
        // even when tries remain.
        if (server.badSeen) {
            conclude(deadline.server, ServerStatus::State::BadReply);
        } else if (server.tries < m_pacing.tries) {
            server.queued = true;
            m_sendQueue.push_back(deadline.server);
        } else {
            conclude(deadline.server, ServerStatus::State::NoAnswer);
        }
    }
}

void StatusScheduler::sendDue(qint64 now, std::vector<Outgoing> &out) {
    // With the defaults, 5 ms x 4 = 20 ms, or 20,000,000 ns, between batches.
    const qint64 turn = qint64(m_pacing.sendIntervalMs) * m_pacing.batch * kNsPerMs;
    // A wake-up that comes late may catch up by one turn, no more: the
    // pacing is there to spare the line, not to keep an average.
    m_nextSendAt = std::max(m_nextSendAt, now - turn);
    while (m_nextSendAt <= now) {
        int sent = 0;
        while (sent < m_pacing.batch) {
            const int index = nextToSend();
            if (index < 0)
                break;
            send(index, now, out);
            ++sent;
        }
        // Nothing could go, so the send time stays due and the next possible try goes out at once.
        if (sent == 0)
            break;
        m_nextSendAt += turn;
    }
}

int StatusScheduler::nextToSend() {
    // An entry can be stale, its server decided after it was queued, so only servers still in
    // flight are returned.
    while (!m_sendQueue.empty()) {
        const int index = m_sendQueue.front();
        m_sendQueue.pop_front();
        Server &server = m_servers[std::size_t(index)];
        server.queued = false;
        if (server.phase == Server::Phase::InFlight)
            return index;
    }
    if (!canAskNew())
        return -1;
    const int index = int(m_nextUnasked++);
    m_servers[std::size_t(index)].phase = Server::Phase::InFlight;
    ++m_inFlight;
    return index;
}

void StatusScheduler::send(int index, qint64 now, std::vector<Outgoing> &out) {
    Server &server = m_servers[std::size_t(index)];
    ++server.tries;
    ++server.requests;
    ++server.serial;
    server.sentAt = now;
    // The current query first: a server that knows it answers it first.
    out.push_back(
        {server.ipv4, server.port,
         server.challenge ? StatusPackets::infoRequest(server.challenge) : m_infoRequest});
    out.push_back({server.ipv4, server.port, m_detailsRequest});
    out.push_back({server.ipv4, server.port, m_infoStringRequest});
    m_deadlines.push_back({now + qint64(m_pacing.waitMs) * kNsPerMs, index, server.serial});
}

void StatusScheduler::receive(quint32 ipv4, quint16 port, QByteArrayView packet, qint64 nowNs) {
    if (!m_running)
        return;
    const auto found = m_byAddress.constFind(addressKey(ipv4, port));
    if (found == m_byAddress.constEnd())
        return;
    const int index = *found;
    Server &server = m_servers[std::size_t(index)];
    // Replies after the first whole one, and from servers not yet asked, are ignored here.
    if (server.phase != Server::Phase::InFlight)
        return;

    const StatusReply reply = StatusPackets::parseReply(packet);
    switch (reply.kind) {
    case StatusReply::Kind::Info:
    case StatusReply::Kind::OldInfo:
    case StatusReply::Kind::InfoString:
        // The ping is nanoseconds since the latest try divided by 1000: a reply 2,500,000 ns after
        // it gives 2500 microseconds.
        conclude(index, ServerStatus::State::Answering, reply, (nowNs - server.sentAt) / 1000);
        break;
    case StatusReply::Kind::Challenge:
        // With maxChallenges 5, the sixth challenge ends the server as BadReply.
        if (++server.challenges > m_pacing.maxChallenges) {
            conclude(index, ServerStatus::State::BadReply, reply);
            break;
        }
        server.challenge = reply.challenge;
        // Tries count again from zero, and the serial bump makes the pending deadline stale, so
        // the wait so far is not counted as a failed try.
        server.tries = 0;
        ++server.serial;
        // A retry already queued carries the new challenge, so the server is not queued twice.
        if (!server.queued) {
            server.queued = true;
            // The server is waiting for it: ahead of retries.
            m_sendQueue.push_front(index);
        }
        break;
    case StatusReply::Kind::Rejected:
        // The try goes on; the flag is looked at only when its deadline passes.
        server.badSeen = true;
        break;
    }
}

void StatusScheduler::conclude(int index, ServerStatus::State state, const StatusReply &reply,
                               std::optional<qint64> pingMicroseconds) {
    Server &server = m_servers[std::size_t(index)];
    server.phase = Server::Phase::Done;
    --m_inFlight;
    ServerStatus status;
    status.state = state;
    status.pingMicroseconds = pingMicroseconds;
    status.requests = server.requests;
    // Only an answering server carries the reply; a challenge reply passed in for a BadReply is
    // dropped.
    if (state == ServerStatus::State::Answering)
        status.reply = reply;
    // Each row with this address gets its own copy of the status, and m_done grows per row so that
    // it can meet m_total.
    for (const quint64 key : std::as_const(server.keys)) {
        status.key = key;
        ++m_done;
        m_results.append(status);
    }
}
