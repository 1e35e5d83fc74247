// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QPointer>
#include <QUdpSocket>

#include <optional>

// What the status check's client and the details client do with their one
// socket, written once: the rules of what to send and what a reply means are
// the core's, and these only carry bytes.
namespace Datagrams {

// Hands every datagram waiting on `socket` from an IPv4 sender to
// `receive(ipv4, port, bytes)`; any other is read and dropped.
template <typename Receive> void readEach(QUdpSocket &socket, Receive &&receive) {
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        bool isIpv4 = false;
        const quint32 from = datagram.senderAddress().toIPv4Address(&isIpv4);
        if (!isIpv4 || datagram.senderPort() < 1)
            continue;
        receive(from, quint16(datagram.senderPort()), datagram.data());
    }
}

// Sends each of `datagrams` (ipv4, port, packet) and empties the list. A
// failed send (no route, say) is a try like any other: the server stays
// silent and the try runs out. Datagrams in a row to one address share the
// address, made once for them.
template <typename Outgoing> void sendEach(QUdpSocket &socket, Outgoing &datagrams) {
    QHostAddress to;
    std::optional<quint32> toIpv4;
    for (const auto &datagram : datagrams) {
        if (toIpv4 != datagram.ipv4) {
            to.setAddress(datagram.ipv4);
            toIpv4 = datagram.ipv4;
        }
        socket.writeDatagram(datagram.packet, to, datagram.port);
    }
    datagrams.clear();
}

// Lets go of the socket: no more wake-ups for `receiver`, and it is deleted
// once the event loop is back, as a datagram may still be on its way in.
inline void close(QPointer<QUdpSocket> &socket, QObject *receiver) {
    if (!socket)
        return;
    socket->disconnect(receiver);
    socket->close();
    socket->deleteLater();
    socket = nullptr;
}

} // namespace Datagrams
