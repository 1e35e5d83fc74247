// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/datagram/wakeclock.h"

#include <algorithm>
#include <limits>

WakeClock::WakeClock(QObject *parent) : QObject(parent) {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    // The send pacing is a few milliseconds; a coarse timer would stretch it.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WakeClock::wake);
}

qint64 WakeClock::nowNs() const {
    return m_elapsed.nsecsElapsed();
}

void WakeClock::wakeAt(qint64 ns) {
    const qint64 wait = ns - nowNs();
    // Round up: waking early would find nothing due and ask again.
    const qint64 ms = wait <= 0 ? 0 : (wait + 999'999) / 1'000'000;
    m_timer.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
}

void WakeClock::cancelWake() {
    m_timer.stop();
}
