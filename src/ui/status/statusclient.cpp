// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statusclient.h"

#include "ui/status/datagrams.h"
#include "ui/status/statusclock.h"

#include <QHostAddress>
#include <QUdpSocket>

// With a null clock the delegated constructor makes a StatusClock of its own, owned by this
// client.
StatusClient::StatusClient(QObject *parent) : StatusClient(nullptr, parent) {}

StatusClient::StatusClient(StatusClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : new StatusClock(this)) {
    // One slot serves both kinds of wake-up, the clock's timer and, once start() has made the
    // socket, its readyRead.
    connect(m_clock, &StatusClock::wake, this, &StatusClient::wakeUp);
}

StatusClient::~StatusClient() {
    stop();
}

void StatusClient::start(const StatusTargets &targets) {
    // Ends any earlier check first and closes its socket, so replies meant for that check cannot
    // arrive on the new one.
    stop();
    m_running = true;
    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &StatusClient::wakeUp);
    const qint64 now = m_clock->nowNs();
    // Told from the event loop, like every other outcome of start().
    if (!m_socket->bind(QHostAddress::AnyIPv4, 0))
        m_failure = m_socket->errorString();
    else
        m_scheduler.start(targets, m_pacing, now);
    // A wait of zero: whether the bind failed or the first packets are due, the outcome is handled
    // in wakeUp() from the event loop and never inside start().
    m_clock->wakeAt(now);
}

void StatusClient::stop() {
    if (!m_running)
        return;
    m_running = false;
    // Cleared so that a later start() does not report an earlier bind failure.
    m_failure.clear();
    m_clock->cancelWake();
    m_scheduler.stop();
    Datagrams::close(m_socket, this);
}

void StatusClient::wakeUp() {
    if (!m_running)
        return;
    if (!m_failure.isNull()) {
        // Copied first, because stop() clears m_failure. Calling stop() before emitting lets a
        // receiver start a new check from the signal.
        const QString message = m_failure;
        stop();
        emit failed(message);
        return;
    }
    Datagrams::readEach(*m_socket, [this](quint32 from, quint16 port, const QByteArray &bytes) {
        m_scheduler.receive(from, port, bytes, m_clock->nowNs());
    });

    m_scheduler.advance(m_clock->nowNs(), m_outgoing);
    Datagrams::sendEach(*m_socket, m_outgoing);

    StatusBatch batch;
    batch.statuses = m_scheduler.takeResults();
    batch.done = m_scheduler.done();
    batch.total = m_scheduler.total();
    batch.finished = m_scheduler.isFinished();
    // Stops before emitting, so isRunning() is already false when a receiver sees the final batch.
    // Otherwise the next wake-up is set from the scheduler's next due time, or cancelled when none
    // is due.
    if (batch.finished)
        stop();
    else if (const std::optional<qint64> next = m_scheduler.nextWakeNs())
        m_clock->wakeAt(*next);
    else
        m_clock->cancelWake();
    // A wake-up that decided nothing new and did not finish emits no signal.
    if (!batch.statuses.isEmpty() || batch.finished)
        emit batchReady(batch);
}
