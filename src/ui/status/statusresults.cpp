// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statusresults.h"

namespace {

// Results reach the tables at most this often, in ms: often enough to watch
// the check go, seldom enough that a sorted table of thousands of rows does
// not spend the check re-sorting.
constexpr int kShowIntervalMs = 50;

} // namespace

// The timer is single-shot, and later results do not restart it (see addResult()). For example,
// results at 0, 20 and 45 ms are all shown together at 50 ms.
StatusResults::StatusResults(QObject *parent) : QObject(parent) {
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowIntervalMs);
    connect(&m_showTimer, &QTimer::timeout, this, &StatusResults::showPending);
}

// Pending results are flushed first. Left pending, a result of the previous check would be written
// as Checked after this loop marks its server Checking, and would pass for an answer to the new
// check.
StatusTargets StatusResults::beginCheck(const QList<ServerKey> &servers) {
    showPending();
    m_checked.clear();
    StatusTargets targets;
    QSet<ServerKey> asked;
    for (const ServerKey &server : servers) {
        // Listed twice: asked once.
        if (asked.contains(server))
            continue;
        asked.insert(server);
        m_results.insert(server, Result{State::Checking, {}});
        // The key is the server's place in m_checked, and duplicates skipped above take no number:
        // servers [A, B, A] give keys 0 and 1.
        targets.append({quint64(m_checked.size()), server.address, server.port});
        m_checked.append(server);
    }
    emit allChanged();
    return targets;
}

void StatusResults::addResult(const ServerStatus &status) {
    // A key outside this check is dropped. After endCheck() clears m_checked, every late result is
    // dropped this way.
    if (status.key >= quint64(m_checked.size()))
        return;
    m_unshown.insert(m_checked.at(qsizetype(status.key)), status);
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void StatusResults::endCheck() {
    showPending();
    const qsizetype before = m_results.size();
    // Servers still Checking never got a result. Their entries go, so find() returns null and
    // stateOf() reports NotChecked.
    m_results.removeIf([](const auto &it) { return it.value().state == State::Checking; });
    m_checked.clear();
    // Views are told only when a server actually lost its Checking state.
    if (m_results.size() != before)
        emit allChanged();
}

const StatusResults::Result *StatusResults::find(const ServerKey &server) const {
    const auto found = m_results.constFind(server);
    return found == m_results.constEnd() ? nullptr : &found.value();
}

StatusResults::State StatusResults::stateOf(const ServerKey &server) const {
    const Result *result = find(server);
    return result ? result->state : State::NotChecked;
}

const ServerStatus *StatusResults::statusOf(const ServerKey &server) const {
    const Result *result = find(server);
    return result && result->state == State::Checked ? &result->status : nullptr;
}

void StatusResults::showPending() {
    m_showTimer.stop();
    if (m_unshown.isEmpty())
        return;
    QSet<ServerKey> servers;
    servers.reserve(m_unshown.size());
    for (auto it = m_unshown.cbegin(); it != m_unshown.cend(); ++it) {
        m_results.insert(it.key(), Result{State::Checked, it.value()});
        servers.insert(it.key());
    }
    m_unshown.clear();
    emit shown(servers);
}
