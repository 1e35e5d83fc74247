// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>
#include <vector>

// One protocol's side of a DatagramSession: what is sent when, and what the
// datagrams that come back mean, without a socket or a timer. The session
// hands it the time and every datagram from an IPv4 sender, sends what it
// returns, and wakes it when it asks; a test drives it the same way with a
// clock of its own and bytes. Which senders are answering is the exchange's
// to judge: it drops a datagram from an address or port it did not ask.
class DatagramExchange {
public:
    // One datagram to send.
    struct Outgoing {
        quint32 ipv4 = 0;
        quint16 port = 0;
        QByteArray packet;
    };

    virtual ~DatagramExchange() = default;

    // A datagram from `ipv4`:`port`, received at `nowNs`.
    virtual void receive(quint32 ipv4, quint16 port, QByteArrayView packet, qint64 nowNs) = 0;
    // Does what is due at `nowNs`: the datagrams to send are appended to
    // `out`.
    virtual void advance(qint64 nowNs, std::vector<Outgoing> &out) = 0;
    // When advance() has something to do next; none when it has nothing to
    // do until a datagram comes, or the exchange is over.
    virtual std::optional<qint64> nextWakeNs() = 0;
    // The exchange has its outcome: the run that drives it ends.
    virtual bool isFinished() const = 0;
};
