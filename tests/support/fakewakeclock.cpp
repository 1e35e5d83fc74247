// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakewakeclock.h"

#include <algorithm>

void FakeWakeClock::wakeAt(qint64 ns) {
    m_wake = ns;
    // A wake-up that is due comes from the event loop, never from inside
    // the call that asked for it.
    if (ns <= m_now && !m_wakePosted) {
        m_wakePosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_wakePosted = false;
                wakeIfDue();
            },
            Qt::QueuedConnection);
    }
}

void FakeWakeClock::cancelWake() {
    m_wake.reset();
}

void FakeWakeClock::advanceMs(qint64 ms) {
    const qint64 target = m_now + ms * 1'000'000;
    while (m_wake && *m_wake <= target) {
        m_now = std::max(m_now, *m_wake);
        wakeIfDue();
    }
    m_now = target;
}

void FakeWakeClock::wakeIfDue() {
    if (!m_wake || *m_wake > m_now)
        return;
    m_wake.reset();
    emit wake();
}
