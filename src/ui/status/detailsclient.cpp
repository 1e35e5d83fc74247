// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/detailsclient.h"

#include "ui/status/datagrams.h"
#include "ui/status/statusclock.h"

#include <QHostAddress>
#include <QUdpSocket>

DetailsClient::DetailsClient(QObject *parent) : DetailsClient(nullptr, parent) {}

// Without a clock one is made with this client as its parent; a given clock is used as it is.
DetailsClient::DetailsClient(StatusClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : new StatusClock(this)) {
    connect(m_clock, &StatusClock::wake, this, &DetailsClient::wakeUp);
}

DetailsClient::~DetailsClient() {
    stop();
}

void DetailsClient::start(const StatusTarget &target, DetailsFetch::Era era) {
    stop();
    m_running = true;
    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &DetailsClient::wakeUp);
    const qint64 now = m_clock->nowNs();
    // A failed bind is only kept here: the wake-up at now below reports it from the event loop, so
    // failed() never comes from inside start().
    if (!m_socket->bind(QHostAddress::AnyIPv4, 0))
        m_failure = m_socket->errorString();
    else
        m_fetch.start(target, era, m_pacing, now);
    m_clock->wakeAt(now);
}

void DetailsClient::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_failure.clear();
    m_clock->cancelWake();
    m_fetch.stop();
    Datagrams::close(m_socket, this);
}

void DetailsClient::wakeUp() {
    if (!m_running)
        return;
    if (!m_failure.isNull()) {
        // The message is copied because stop() clears m_failure.
        const QString message = m_failure;
        stop();
        emit failed(message);
        return;
    }
    // Waiting replies are taken in before advance(), so what they answer is known when the next
    // sends are chosen.
    Datagrams::readEach(*m_socket, [this](quint32 from, quint16 port, const QByteArray &bytes) {
        m_fetch.receive(from, port, bytes, m_clock->nowNs());
    });

    m_fetch.advance(m_clock->nowNs(), m_outgoing);
    Datagrams::sendEach(*m_socket, m_outgoing);

    if (m_fetch.isFinished()) {
        // The result is read before stop() ends the fetch; the signal comes after, with the client
        // no longer running.
        const ServerDetails details = m_fetch.result();
        stop();
        emit finished(details);
        return;
    }
    // With no wake-up wanted, only readyRead wakes the client.
    if (const std::optional<qint64> next = m_fetch.nextWakeNs())
        m_clock->wakeAt(*next);
    else
        m_clock->cancelWake();
}
