// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/datagram/datagramsession.h"

#include "net/datagram/wakeclock.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <optional>

// With no clock given, the session makes one as its own child, so it is deleted with the session;
// a clock passed in is not given a parent here.
DatagramSession::DatagramSession(WakeClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : new WakeClock(this)) {
    connect(m_clock, &WakeClock::wake, this, &DatagramSession::wakeUp);
}

DatagramSession::~DatagramSession() {
    stop();
}

qint64 DatagramSession::nowNs() const {
    return m_clock->nowNs();
}

void DatagramSession::startRun(DatagramExchange &exchange) {
    // Ending the old run first closes its socket and cancels its wake-up before this run takes
    // over the one clock.
    stop();
    m_exchange = &exchange;
    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &DatagramSession::wakeUp);
    // Port 0 lets the system choose a fresh port for each run, so answers sent to the last run's
    // port never reach this socket.
    if (m_socket->bind(QHostAddress::AnyIPv4, 0)) {
        m_state = State::Running;
    } else {
        // failed() is not emitted here; wakeUp() sees this state at the first wake-up and tells it
        // then.
        m_state = State::Failed;
        m_failure = Failure::Bind;
        m_failureMessage = m_socket->errorString();
        closeSocket();
    }
    // The first sends, or the failure, go from the event loop.
    m_clock->wakeAt(m_clock->nowNs());
}

void DatagramSession::stop() {
    if (m_state == State::Idle)
        return;
    m_state = State::Idle;
    m_exchange = nullptr;
    m_failureMessage.clear();
    m_clock->cancelWake();
    closeSocket();
}

void DatagramSession::wakeUp() {
    if (m_state == State::Idle)
        return;
    if (m_state == State::Failed) {
        // Copied before stop(), which clears the message and returns the session to Idle, so a
        // receiver may start another run.
        const Failure failure = m_failure;
        const QString message = m_failureMessage;
        stop();
        emit failed(message, failure);
        return;
    }
    receiveWaiting();
    m_exchange->advance(m_clock->nowNs(), m_outgoing);
    sendOutgoing();

    // Read before stop(), which drops the exchange; exchangeAdvanced() runs only after the state
    // is settled.
    const bool finished = m_exchange->isFinished();
    if (finished)
        stop();
    else if (const std::optional<qint64> next = m_exchange->nextWakeNs())
        m_clock->wakeAt(*next);
    else
        m_clock->cancelWake();
    exchangeAdvanced(finished);
}

void DatagramSession::receiveWaiting() {
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        bool isIpv4 = false;
        const quint32 from = datagram.senderAddress().toIPv4Address(&isIpv4);
        // An unknown sender port reads as -1, and port 0 cannot be answered; both are dropped.
        if (!isIpv4 || datagram.senderPort() < 1)
            continue;
        m_exchange->receive(from, quint16(datagram.senderPort()), datagram.data(),
                            m_clock->nowNs());
    }
}

// A failed send (no route, say) is a try like any other: the server stays
// silent and the try runs out. Datagrams in a row to one address share the
// address, made once for them.
void DatagramSession::sendOutgoing() {
    QHostAddress to;
    std::optional<quint32> toIpv4;
    for (const DatagramExchange::Outgoing &datagram : m_outgoing) {
        // The optional starts empty, so the first datagram always sets the address; datagrams to
        // A, A, B set it twice.
        if (toIpv4 != datagram.ipv4) {
            to.setAddress(datagram.ipv4);
            toIpv4 = datagram.ipv4;
        }
        m_socket->writeDatagram(datagram.packet, to, datagram.port);
    }
    m_outgoing.clear();
}

void DatagramSession::closeSocket() {
    if (!m_socket)
        return;
    // Cut before the delayed deletion, so a datagram arriving meanwhile wakes nothing.
    m_socket->disconnect(this);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
}
