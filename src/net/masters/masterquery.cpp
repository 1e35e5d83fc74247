// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/masters/masterquery.h"

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kNsPerMs = 1000 * 1000;

} // namespace

void MasterQuery::start(const QList<ServerAddress> &masters, QByteArrayView filter,
                        const Pacing &pacing, qint64 nowNs) {
    // Clearing first makes the indices of m_states, m_pages and m_byAddress start at 0 together;
    // the three are indexed alike.
    stop();
    m_pacing = pacing;
    m_filter = filter.toByteArray();
    m_running = true;
    qint64 sendAt = nowNs;
    for (const ServerAddress &master : masters) {
        if (m_byAddress.contains(master.key()))
            continue;
        m_byAddress.insert(master.key(), int(m_states.size()));
        m_states.append({master});
        Asking asking;
        asking.sendAt = sendAt;
        m_pages.push_back(asking);
        // The masters' first sends are staggered. With sendIntervalMs 20, the third distinct
        // master is first asked 40 ms after `nowNs`.
        sendAt += qint64(m_pacing.sendIntervalMs) * kNsPerMs;
    }
    // Counts the masters not yet Done; finish() lowers it, and isFinished() is true at 0.
    m_open = int(m_states.size());
}

void MasterQuery::stop() {
    m_running = false;
    m_states.clear();
    m_pages.clear();
    m_byAddress.clear();
    m_seen.clear();
    m_found.clear();
    m_open = 0;
}

void MasterQuery::finish(int index, Outcome outcome) {
    Asking &asking = m_pages[std::size_t(index)];
    // A master already Done keeps its outcome, so m_open drops only once per master even when
    // stopAtBound() passes over masters that have finished.
    if (asking.phase == Asking::Phase::Done)
        return;
    asking.phase = Asking::Phase::Done;
    m_states[index].outcome = outcome;
    --m_open;
}

void MasterQuery::stopAtBound() {
    for (int i = 0; i < m_states.size(); ++i)
        finish(i, Outcome::StoppedAtBound);
}

void MasterQuery::advance(qint64 nowNs, std::vector<Outgoing> &out) {
    if (!m_running)
        return;
    for (int i = 0; i < m_states.size(); ++i) {
        Asking &asking = m_pages[std::size_t(i)];
        // A page whose wait has run out is sent again in this same call, as the same sequence.
        // With tries 3 and waitMs 2000, a page is given up 6 s after it was first sent.
        if (asking.phase == Asking::Phase::Waiting && nowNs >= asking.deadline) {
            if (asking.triesOfPage >= m_pacing.tries) {
                finish(i, m_states[i].pages == 0 ? Outcome::NoAnswer : Outcome::PageMissing);
                continue;
            }
            asking.phase = Asking::Phase::ToSend;
            asking.sendAt = nowNs;
        }
        if (asking.phase == Asking::Phase::ToSend && nowNs >= asking.sendAt) {
            MasterState &state = m_states[i];
            out.push_back({state.master.ipv4, state.master.port,
                           MasterPackets::request(asking.sequence, m_filter)});
            // Kept so that receive() can tell when a list goes back to a page already asked.
            asking.asked.insert(asking.sequence);
            asking.phase = Asking::Phase::Waiting;
            asking.deadline = nowNs + qint64(m_pacing.waitMs) * kNsPerMs;
            ++asking.triesOfPage;
            ++state.requests;
        }
    }
}

void MasterQuery::receive(quint32 ipv4, quint16 port, QByteArrayView packet, qint64 nowNs) {
    if (!m_running)
        return;
    const auto found = m_byAddress.constFind(ServerAddress{ipv4, port}.key());
    if (found == m_byAddress.cend())
        return;
    const int index = *found;
    Asking &asking = m_pages[std::size_t(index)];
    if (asking.phase != Asking::Phase::Waiting)
        return;
    const MasterPackets::MasterReply reply = MasterPackets::parseReply(packet);
    if (reply.form == MasterPackets::MasterReply::Form::Rejected)
        return;
    const bool paged = reply.form == MasterPackets::MasterReply::Form::Paged;
    // This is checked before pages is counted, so a repeated page changes nothing. A Whole reply
    // also records its nextSequence of 0, but it ends the master at once.
    if (paged && asking.nextRead.contains(reply.nextSequence))
        return;
    asking.nextRead.insert(reply.nextSequence);

    MasterState &state = m_states[index];
    ++state.pages;
    for (const ServerAddress &address : reply.entries) {
        if (m_seen.contains(address.key()))
            continue;
        // The bound is checked only for new addresses. The addresses kept before it was reached
        // stay in m_found, while the rest of this reply and every master still asking are dropped.
        if (m_seen.size() >= m_pacing.maxAddresses) {
            stopAtBound();
            return;
        }
        m_seen.insert(address.key());
        m_found.append(address);
        ++state.found;
    }
    if (!paged || reply.nextSequence == 0) {
        finish(index, Outcome::Answered);
    } else if (asking.asked.contains(reply.nextSequence)) {
        // The list goes round to a page already read: it holds nothing
        // more.
        finish(index, Outcome::Answered);
    } else if (state.pages >= m_pacing.maxPages) {
        // The page just read is counted, so with maxPages 16 the master stops after its sixteenth
        // page.
        finish(index, Outcome::StoppedAtBound);
    } else {
        asking.sequence = reply.nextSequence;
        // A new page gets its own tries, and it is sent on the next advance().
        asking.triesOfPage = 0;
        asking.phase = Asking::Phase::ToSend;
        asking.sendAt = nowNs;
    }
}

// The earliest time any master has to send or has its wait end; masters that are Done add none.
std::optional<qint64> MasterQuery::nextWakeNs() {
    std::optional<qint64> next;
    if (!m_running)
        return next;
    for (const Asking &asking : m_pages) {
        qint64 at = 0;
        if (asking.phase == Asking::Phase::ToSend)
            at = asking.sendAt;
        else if (asking.phase == Asking::Phase::Waiting)
            at = asking.deadline;
        else
            continue;
        next = next ? std::min(*next, at) : at;
    }
    return next;
}

QList<MasterQuery::ServerAddress> MasterQuery::takeAddresses() {
    // m_found is left empty, while m_seen keeps every address, so none is handed out twice.
    return std::exchange(m_found, {});
}
