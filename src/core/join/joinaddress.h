// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/status/queryaddress.h"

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
// The rule is the status check's own, so a row that can be asked can be
// joined and no other.
struct JoinAddress {
    using Refusal = QueryAddress::Refusal;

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
