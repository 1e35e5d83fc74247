// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/detailsfetch.h"

#include "core/status/queryaddress.h"
#include "net/status/detailspackets.h"

#include <algorithm>

namespace {

constexpr qint64 kNsPerMs = 1'000'000;
constexpr int kFirstProtocol = 46;

} // namespace

DetailsFetch::Era DetailsFetch::eraOf(const StatusReply &reply) {
    switch (reply.kind) {
    case StatusReply::Kind::Info:
        return Era::Current;
    case StatusReply::Kind::InfoString:
        return Era::First;
    case StatusReply::Kind::OldInfo:
        // An 'm' reply of any other protocol gives Unknown, so both request forms are sent.
        return reply.protocol == kFirstProtocol ? Era::First : Era::Unknown;
    default:
        return Era::Unknown;
    }
}

void DetailsFetch::start(const StatusTarget &target, Era era, const Pacing &pacing, qint64 nowNs) {
    stop();
    m_running = true;
    m_pacing = pacing;
    // Zero tries counts as one and a negative wait as none, so no deadline comes before its own
    // send.
    m_pacing.tries = std::max(1, m_pacing.tries);
    m_pacing.waitMs = std::max(0, m_pacing.waitMs);
    m_era = era;
    m_result.key = target.key;
    const std::optional<QueryAddress> to = QueryAddress::parse(target.address, target.port);
    if (!to) {
        // Both questions are decided here and m_sendDue stays false, so isFinished() is true at
        // once and nothing is sent.
        decideOpen(ServerDetails::State::BadAddress);
        return;
    }
    m_ipv4 = to->ipv4;
    m_port = to->port;
    m_sendDue = true;
    m_sendAt = nowNs;
}

void DetailsFetch::stop() {
    m_running = false;
    m_playersDone = false;
    m_rulesDone = false;
    m_tries = 0;
    m_challenges = 0;
    m_challenge.reset();
    m_sendDue = false;
    m_inTry = false;
    m_badSeen = false;
    m_split.clear();
    m_result = ServerDetails();
}

void DetailsFetch::advance(qint64 nowNs, std::vector<Outgoing> &out) {
    if (!m_running || isFinished())
        return;
    // At the end of a try, a bad packet seen during it decides the open questions as BadReply.
    // Otherwise another try is due if tries are left, and if none are, the result depends on
    // whether a split reply still misses parts.
    if (m_inTry && nowNs >= m_deadline) {
        m_inTry = false;
        if (m_badSeen) {
            decideOpen(ServerDetails::State::BadReply);
        } else if (m_tries < m_pacing.tries) {
            m_sendDue = true;
            m_sendAt = nowNs;
        } else {
            decideOpen(m_split.hasUnfinished() ? ServerDetails::State::Incomplete
                                               : ServerDetails::State::NoAnswer);
        }
    }
    // Checks isFinished() again because the branch above may have decided everything; a retry set
    // up above is sent in this same call.
    if (m_sendDue && !isFinished() && nowNs >= m_sendAt)
        sendTry(nowNs, out);
}

std::optional<qint64> DetailsFetch::nextWakeNs() {
    if (!m_running || isFinished())
        return std::nullopt;
    if (m_sendDue)
        return m_sendAt;
    if (m_inTry)
        return m_deadline;
    return std::nullopt;
}

void DetailsFetch::sendTry(qint64 now, std::vector<Outgoing> &out) {
    ++m_tries;
    m_sendDue = false;
    m_inTry = true;
    m_deadline = now + qint64(m_pacing.waitMs) * kNsPerMs;
    // An Unknown era makes both flags true, so one try can send up to four datagrams; Current and
    // First each send only their own form.
    const bool current = m_era != Era::First;
    const bool first = m_era != Era::Current;
    if (!m_playersDone) {
        if (current)
            out.push_back({m_ipv4, m_port, DetailsPackets::playersRequest(m_challenge)});
        if (first)
            out.push_back({m_ipv4, m_port, DetailsPackets::oldPlayersRequest()});
    }
    if (!m_rulesDone) {
        if (current)
            out.push_back({m_ipv4, m_port, DetailsPackets::rulesRequest(m_challenge)});
        if (first)
            out.push_back({m_ipv4, m_port, DetailsPackets::oldRulesRequest()});
    }
}

void DetailsFetch::receive(quint32 ipv4, quint16 port, QByteArrayView packet, qint64 nowNs) {
    if (!m_running || isFinished() || ipv4 != m_ipv4 || port != m_port)
        return;
    // Parts are held until their reply is whole, and only then parsed like a single datagram. A
    // refused part marks the try as bad without ending it.
    if (SplitReply::isPart(packet)) {
        const SplitReply::Added added = m_split.add(packet);
        switch (added.outcome) {
        case SplitReply::Outcome::Refused:
            m_badSeen = true;
            return;
        case SplitReply::Outcome::Kept:
        case SplitReply::Outcome::Ignored:
            return;
        case SplitReply::Outcome::Whole:
            take(DetailsPackets::parseReply(added.whole), nowNs);
            return;
        }
        return;
    }
    take(DetailsPackets::parseReply(packet), nowNs);
}

void DetailsFetch::take(const DetailsReply &reply, qint64 now) {
    switch (reply.kind) {
    case DetailsReply::Kind::Players:
        // Only the first reply of a kind counts; a second one, such as the answer to the other
        // form of request, is ignored.
        if (!m_playersDone) {
            m_playersDone = true;
            m_result.playersState = ServerDetails::State::Read;
            m_result.players = reply.players;
        }
        break;
    case DetailsReply::Kind::Rules:
        if (!m_rulesDone) {
            m_rulesDone = true;
            m_result.rulesState = ServerDetails::State::Read;
            m_result.rules = reply.rules;
        }
        break;
    case DetailsReply::Kind::Challenge:
        if (m_challenge == reply.challenge)
            break;
        // A challenge is counted before it is checked. With maxChallenges 5, five different
        // challenges are taken and the sixth decides the open questions as BadReply.
        if (++m_challenges > m_pacing.maxChallenges) {
            decideOpen(ServerDetails::State::BadReply);
            break;
        }
        m_challenge = reply.challenge;
        // The try in flight is dropped together with its deadline and its tries, and a new try
        // carrying the challenge is due at once.
        m_tries = 0;
        m_inTry = false;
        m_sendDue = true;
        m_sendAt = now;
        break;
    case DetailsReply::Kind::Rejected:
        // Only marks the try as bad; the open questions are decided at its end if no good reply
        // comes before then.
        m_badSeen = true;
        break;
    }
}

void DetailsFetch::decideOpen(ServerDetails::State state) {
    // Questions already read keep their Read state, and only the open ones take `state`.
    if (!m_playersDone) {
        m_playersDone = true;
        m_result.playersState = state;
    }
    if (!m_rulesDone) {
        m_rulesDone = true;
        m_result.rulesState = state;
    }
}
