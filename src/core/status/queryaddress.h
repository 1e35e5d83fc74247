// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Where a status request for a row goes. The list's texts are the user's to
// edit, so only what is plainly a single host's IPv4 address and a port is
// asked: four groups of one to three decimal digits, each up to 255 (a
// leading zero does not make a group octal), and a port of 1 to 65535.
// Nothing is sent to "this network" (0.x.x.x), to multicast, reserved or
// broadcast addresses (224.0.0.0 and up): one question there could reach
// many machines that never asked to be asked.
struct QueryAddress {
    enum class Refusal {
        // Anything else than four groups of digits: a host name, a space, a
        // sign, a fifth group, letters before or after.
        NotIPv4,
        // 0.x.x.x ("this network") and 224.0.0.0 and up (multicast, reserved,
        // broadcast): no one server answers there.
        NotOneServer,
        // Empty, not digits alone, 0, or past 65535.
        BadPort,
    };

    quint32 ipv4 = 0;
    quint16 port = 0;

    // The row's texts as an address to ask, or why they are not one (in
    // `refusal`, when given).
    static std::optional<QueryAddress> parse(QStringView address, QStringView port,
                                             Refusal *refusal = nullptr);

    friend bool operator==(const QueryAddress &, const QueryAddress &) = default;
};
