// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The time a DatagramSession runs by: a monotonic reading and one wake-up at
// a time. The session never sleeps or polls; it asks to be woken at its
// exchange's next send or deadline. Tests put a clock of their own in its
// place, whose time moves only when they say.
class WakeClock : public QObject {
    Q_OBJECT
public:
    explicit WakeClock(QObject *parent = nullptr);

    // Nanoseconds since some fixed point; never goes back.
    virtual qint64 nowNs() const;
    // Emits wake() once, at `ns` or as soon after it as the event loop
    // allows; a time already past wakes at the next turn of the event loop.
    // Replaces the wake-up asked for before.
    virtual void wakeAt(qint64 ns);
    virtual void cancelWake();

signals:
    void wake();

private:
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};
