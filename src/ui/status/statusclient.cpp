// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statusclient.h"

#include "ui/status/statusclock.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <optional>

StatusClient::StatusClient(QObject *parent) : StatusClient(nullptr, parent) {}

StatusClient::StatusClient(StatusClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : new StatusClock(this)) {
    connect(m_clock, &StatusClock::wake, this, &StatusClient::wakeUp);
}

StatusClient::~StatusClient() {
    stop();
}

void StatusClient::start(const StatusTargets &targets) {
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
    m_clock->wakeAt(now);
}

void StatusClient::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_failure.clear();
    m_clock->cancelWake();
    m_scheduler.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void StatusClient::wakeUp() {
    if (!m_running)
        return;
    if (!m_failure.isNull()) {
        const QString message = m_failure;
        stop();
        emit failed(message);
        return;
    }
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        bool isIpv4 = false;
        const quint32 from = datagram.senderAddress().toIPv4Address(&isIpv4);
        if (!isIpv4 || datagram.senderPort() < 1)
            continue;
        m_scheduler.receive(from, quint16(datagram.senderPort()), datagram.data(),
                            m_clock->nowNs());
    }

    m_scheduler.advance(m_clock->nowNs(), m_outgoing);
    // A failed send (no route, say) is a try like any other: the server
    // stays silent and the try runs out. A try's datagrams go to one
    // address, made once for them.
    QHostAddress to;
    std::optional<quint32> toIpv4;
    for (const StatusScheduler::Outgoing &datagram : m_outgoing) {
        if (toIpv4 != datagram.ipv4) {
            to.setAddress(datagram.ipv4);
            toIpv4 = datagram.ipv4;
        }
        m_socket->writeDatagram(datagram.packet, to, datagram.port);
    }
    m_outgoing.clear();

    StatusBatch batch;
    batch.statuses = m_scheduler.takeResults();
    batch.done = m_scheduler.done();
    batch.total = m_scheduler.total();
    batch.finished = m_scheduler.isFinished();
    if (batch.finished)
        stop();
    else if (const std::optional<qint64> next = m_scheduler.nextWakeNs())
        m_clock->wakeAt(*next);
    else
        m_clock->cancelWake();
    if (!batch.statuses.isEmpty() || batch.finished)
        emit batchReady(batch);
}
