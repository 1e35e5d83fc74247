// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statusclock.h"

#include <algorithm>
#include <limits>

StatusClock::StatusClock(QObject *parent) : QObject(parent) {
    m_elapsed.start();
    m_timer.setSingleShot(true);
    // The send pacing is a few milliseconds; a coarse timer would stretch it.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StatusClock::wake);
}

qint64 StatusClock::nowNs() const {
    return m_elapsed.nsecsElapsed();
}

void StatusClock::wakeAt(qint64 ns) {
    const qint64 wait = ns - nowNs();
    // Round up: waking early would find nothing due and ask again.
    const qint64 ms = wait <= 0 ? 0 : (wait + 999'999) / 1'000'000;
    m_timer.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
}

void StatusClock::cancelWake() {
    m_timer.stop();
}
