// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/wakeclock.h"

#include <optional>

// A clock for datagram sessions whose time moves only when the test says,
// so that tries, waits and pings come out exactly. Sockets stay real: the test
// lets their events through between steps.
class FakeWakeClock : public WakeClock {
    Q_OBJECT
public:
    using WakeClock::WakeClock;

    qint64 nowNs() const override { return m_now; }
    void wakeAt(qint64 ns) override;
    void cancelWake() override;

    qint64 nowMs() const { return m_now / 1'000'000; }
    // The wake-up asked for, if any.
    std::optional<qint64> pendingWake() const { return m_wake; }
    // Moves the time on by `ms`, stopping at each wake-up on the way to
    // emit it there, as the real clock would.
    void advanceMs(qint64 ms);

private:
    void wakeIfDue();

    qint64 m_now = 1'000'000'000;
    std::optional<qint64> m_wake;
    bool m_wakePosted = false;
};
