// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/finderwalk.h"

#include <algorithm>
#include <utility>

// Walks a pasted text in bounded stretches and hands each range to the scanner through the
// overridable nextHit. Where a stretch stops, the walk yields either nothing or one new address
// and port. Progress is kept in m_next, m_stoppedAt and m_examined, so walkStretch is called again
// and again until isFinished. The set of found keys keeps an address seen earlier in the walk from
// being returned twice.
FinderWalk::FinderWalk(const QString &text, IsListed isListed, qsizetype stretch)
    : m_text(text), m_isListed(std::move(isListed)), m_stretch(std::max<qsizetype>(stretch, 1)) {}

qsizetype FinderWalk::nextHit(AddressScanner &scanner, const QString &text, qsizetype from,
                              qsizetype to) {
    return scanner.scanUntilHit(text, from, to);
}

std::optional<AddressScanner::Hit> FinderWalk::walkStretch() {
    if (isFinished())
        return std::nullopt;
    if (m_stoppedAtHit)
        m_scanner.clear();

    // The stretch is clamped to the text's end: with m_next 1 and a stretch of 256 on a
    // 100-character text, last is 100.
    const qsizetype last = std::min(m_text.size(), m_next + m_stretch - 1);
    const qsizetype hit = nextHit(m_scanner, m_text, m_next, last);
    m_stoppedAt = hit ? hit : last;
    m_stoppedAtHit = hit != 0;
    m_examined += static_cast<int>(m_stoppedAt - m_next + 1);
    m_next = m_stoppedAt + 1;
    if (!hit)
        return std::nullopt;

    const QStringView address = m_scanner.addressView();
    const QStringView port = m_scanner.portView();
    if (m_isListed && m_isListed(address, port))
        return std::nullopt;
    AddressScanner::Hit found{address.toString(), port.toString()};
    if (m_found.contains(ServerKey{found.address, found.port}))
        return std::nullopt;
    m_found.insert(ServerKey{found.address, found.port});
    m_next += port.size();
    return found;
}
