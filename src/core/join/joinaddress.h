// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// Where Join sends the game: a row's address and port, checked and written
// back in the one form the game's "connect" reads without doubt. The list's
// texts are the user's to edit (and anyone's to paste), so only a plain IPv4
// address of a single host and a port of 1 to 65535 are joined: four groups
// of one to three decimal digits, each up to 255 (a leading zero does not
// make a group octal, and is dropped), and a port of up to five digits. The
// game is then given numbers only, never the row's own text.
struct JoinAddress {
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

    QString address;
    quint16 port = 0;

    // "a.b.c.d:port", the word that follows +connect.
    QString text() const;

    // The row's texts as a server to join, or why they are not one (in
    // `refusal`, when given).
    static std::optional<JoinAddress> parse(QStringView address, QStringView port,
                                            Refusal *refusal = nullptr);

    friend bool operator==(const JoinAddress &, const JoinAddress &) = default;
};
