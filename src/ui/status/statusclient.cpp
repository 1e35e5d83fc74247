#include "ui/status/statusclient.h"

#include "core/status/queryaddress.h"
#include "core/status/statuspackets.h"
#include "ui/status/statusclock.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

namespace {

constexpr qint64 kNsPerMs = 1'000'000;

} // namespace

StatusClient::StatusClient(QObject *parent) : StatusClient(nullptr, parent) {}

StatusClient::StatusClient(StatusClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : new StatusClock(this)) {
    connect(m_clock, &StatusClock::wake, this, &StatusClient::pump);
}

StatusClient::~StatusClient() {
    stop();
}

void StatusClient::start(const StatusTargets &targets) {
    stop();
    ++m_generation;
    m_running = true;
    m_active = m_pacing;
    m_active.maxInFlight = std::max(1, m_active.maxInFlight);
    m_active.tries = std::max(1, m_active.tries);

    m_socket = new QUdpSocket(this);
    connect(m_socket, &QUdpSocket::readyRead, this, &StatusClient::readReplies);
    const bool bound = m_socket->bind(QHostAddress::AnyIPv4, 0);

    m_total = int(targets.size());
    for (const StatusTarget &target : targets) {
        const std::optional<QueryAddress> to = QueryAddress::parse(target.address, target.port);
        if (!to) {
            m_badAddressKeys.append(target.key);
            continue;
        }
        const quint64 address = addressKey(to->ipv4, to->port);
        auto found = m_byAddress.constFind(address);
        if (found == m_byAddress.constEnd()) {
            found = m_byAddress.insert(address, int(m_servers.size()));
            Server server;
            server.ipv4 = to->ipv4;
            server.port = to->port;
            m_servers.push_back(server);
        }
        m_servers[std::size_t(*found)].keys.append(target.key);
    }

    if (!bound) {
        const QString message = m_socket->errorString();
        const quint64 generation = m_generation;
        // Told from the event loop, like every other outcome of start().
        QMetaObject::invokeMethod(
            this,
            [this, generation, message] {
                if (!stillTheSameCheck(generation))
                    return;
                stop();
                emit failed(message);
            },
            Qt::QueuedConnection);
        return;
    }
    m_nextSendAt = m_clock->nowNs();
    m_clock->wakeAt(m_nextSendAt);
}

void StatusClient::stop() {
    if (!m_running)
        return;
    m_running = false;
    ++m_generation;
    m_clock->cancelWake();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_servers.clear();
    m_byAddress.clear();
    m_badAddressKeys.clear();
    m_sendQueue.clear();
    m_deadlines.clear();
    m_nextUnasked = 0;
    m_inFlight = 0;
    m_done = 0;
    m_total = 0;
}

// Every signal may lead the receiver to stop() or start() again; after each
// one the work goes on only while the same check runs.
void StatusClient::pump() {
    if (!m_running)
        return;
    const quint64 generation = m_generation;
    if (!emitBadAddresses() || !stillTheSameCheck(generation))
        return;
    const qint64 now = m_clock->nowNs();
    if (!expireDeadlines(now) || !stillTheSameCheck(generation))
        return;
    sendDue(now);

    if (m_done == m_total) {
        stop();
        emit finished();
        return;
    }
    // The deadlines of tries that are over (answered, challenged) would wake
    // the loop for nothing.
    while (!m_deadlines.empty()) {
        const Deadline &front = m_deadlines.front();
        const Server &server = m_servers[std::size_t(front.server)];
        if (server.phase == Server::Phase::InFlight && server.serial == front.serial)
            break;
        m_deadlines.pop_front();
    }
    // While requests wait to go out, a try that runs out before the next
    // send is seen to at that send: its retry could not go out sooner, and
    // a server given up is told less than one send interval late. Each
    // wake-up costs more than the work it does, and this spares one for
    // most tries.
    if (!m_sendQueue.empty() || canAskNew())
        m_clock->wakeAt(m_nextSendAt);
    else if (!m_deadlines.empty())
        m_clock->wakeAt(m_deadlines.front().at);
}

bool StatusClient::emitBadAddresses() {
    if (m_badAddressKeys.isEmpty())
        return true;
    const quint64 generation = m_generation;
    const QList<quint64> keys = std::exchange(m_badAddressKeys, {});
    for (const quint64 key : keys) {
        ServerStatus status;
        status.key = key;
        status.state = ServerStatus::State::BadAddress;
        ++m_done;
        emit statusReady(status);
        if (!stillTheSameCheck(generation))
            return false;
        emit progress(m_done, m_total);
        if (!stillTheSameCheck(generation))
            return false;
    }
    return true;
}

bool StatusClient::expireDeadlines(qint64 now) {
    const quint64 generation = m_generation;
    while (!m_deadlines.empty() && m_deadlines.front().at <= now) {
        const Deadline deadline = m_deadlines.front();
        m_deadlines.pop_front();
        Server &server = m_servers[std::size_t(deadline.server)];
        if (server.phase != Server::Phase::InFlight || server.serial != deadline.serial)
            continue;
        if (server.badSeen) {
            conclude(deadline.server, ServerStatus::State::BadReply);
        } else if (server.tries < m_active.tries) {
            server.queued = true;
            m_sendQueue.push_back(deadline.server);
        } else {
            conclude(deadline.server, ServerStatus::State::NoAnswer);
        }
        if (!stillTheSameCheck(generation))
            return false;
    }
    return true;
}

void StatusClient::sendDue(qint64 now) {
    const int batch = std::max(1, m_active.batch);
    const qint64 turn = qint64(std::max(0, m_active.sendIntervalMs)) * batch * kNsPerMs;
    // A wake-up that comes late may catch up by one turn, no more: the
    // pacing is there to spare the line, not to keep an average.
    m_nextSendAt = std::max(m_nextSendAt, now - turn);
    while (m_nextSendAt <= now) {
        int sent = 0;
        while (sent < batch) {
            const int index = nextToSend();
            if (index < 0)
                break;
            send(index, now);
            ++sent;
        }
        if (sent == 0)
            break;
        m_nextSendAt += turn;
    }
}

int StatusClient::nextToSend() {
    while (!m_sendQueue.empty()) {
        const int index = m_sendQueue.front();
        m_sendQueue.pop_front();
        Server &server = m_servers[std::size_t(index)];
        server.queued = false;
        if (server.phase == Server::Phase::InFlight)
            return index;
    }
    if (!canAskNew())
        return -1;
    const int index = int(m_nextUnasked++);
    m_servers[std::size_t(index)].phase = Server::Phase::InFlight;
    ++m_inFlight;
    return index;
}

void StatusClient::send(int index, qint64 now) {
    Server &server = m_servers[std::size_t(index)];
    ++server.tries;
    ++server.requests;
    ++server.serial;
    server.sentAt = now;
    // A failed send (no route, say) is a try like any other: the server
    // stays silent and the try runs out.
    m_socket->writeDatagram(StatusPackets::infoRequest(server.challenge), QHostAddress(server.ipv4),
                            server.port);
    m_deadlines.push_back({now + qint64(m_active.waitMs) * kNsPerMs, index, server.serial});
}

void StatusClient::readReplies() {
    if (!m_running)
        return;
    const quint64 generation = m_generation;
    QUdpSocket *socket = m_socket;
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        const qint64 now = m_clock->nowNs();
        bool isIpv4 = false;
        const quint32 from = datagram.senderAddress().toIPv4Address(&isIpv4);
        if (!isIpv4 || datagram.senderPort() < 1)
            continue;
        const auto found = m_byAddress.constFind(addressKey(from, quint16(datagram.senderPort())));
        if (found == m_byAddress.constEnd())
            continue;
        const int index = *found;
        Server &server = m_servers[std::size_t(index)];
        if (server.phase != Server::Phase::InFlight)
            continue;

        const StatusReply reply = StatusPackets::parseReply(datagram.data());
        switch (reply.kind) {
        case StatusReply::Kind::Info:
        case StatusReply::Kind::OldInfo:
        case StatusReply::Kind::InfoString:
            conclude(index, ServerStatus::State::Answering, reply, (now - server.sentAt) / 1000);
            break;
        case StatusReply::Kind::Challenge:
            if (++server.challenges > m_active.maxChallenges) {
                conclude(index, ServerStatus::State::BadReply, reply);
                break;
            }
            server.challenge = reply.challenge;
            server.tries = 0;
            ++server.serial;
            if (!server.queued) {
                server.queued = true;
                // The server is waiting for it: ahead of retries.
                m_sendQueue.push_front(index);
            }
            break;
        case StatusReply::Kind::Rejected:
            server.badSeen = true;
            break;
        }
        if (!stillTheSameCheck(generation))
            return;
    }
    pump();
}

void StatusClient::conclude(int index, ServerStatus::State state, const StatusReply &reply,
                            std::optional<qint64> pingMicroseconds) {
    Server &server = m_servers[std::size_t(index)];
    server.phase = Server::Phase::Done;
    --m_inFlight;
    const quint64 generation = m_generation;
    ServerStatus status;
    status.state = state;
    status.pingMicroseconds = pingMicroseconds;
    status.requests = server.requests;
    if (state == ServerStatus::State::Answering)
        status.reply = reply;
    const QList<quint64> keys = server.keys;
    for (const quint64 key : keys) {
        status.key = key;
        ++m_done;
        emit statusReady(status);
        if (!stillTheSameCheck(generation))
            return;
    }
    emit progress(m_done, m_total);
}
