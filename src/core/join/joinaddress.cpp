// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/joinaddress.h"

QString JoinAddress::text() const {
    return address + QLatin1Char(':') + QString::number(port);
}

std::optional<JoinAddress> JoinAddress::parse(QStringView address, QStringView port,
                                              Refusal *refusal) {
    // The status check's own parse does every check and fills `refusal`, so a row it refuses never
    // becomes a join address.
    const std::optional<QueryAddress> checked = QueryAddress::parse(address, port, refusal);
    if (!checked)
        return std::nullopt;
    const quint32 ip = checked->ipv4;
    JoinAddress result;
    result.address = QStringLiteral("%1.%2.%3.%4")
                         .arg(ip >> 24)
                         .arg((ip >> 16) & 0xFF)
                         .arg((ip >> 8) & 0xFF)
                         .arg(ip & 0xFF);
    result.port = checked->port;
    return result;
}
