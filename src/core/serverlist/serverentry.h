// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// One favourite server as the list shows it. The texts are kept exactly as
// they came, with no trimming or conversion: the same server written with a
// leading zero in its port is a different entry.
struct ServerEntry {
    QString address;
    QString port;
    QString name;

    friend bool operator==(const ServerEntry &, const ServerEntry &) = default;
};

// Three implicitly shared strings move as plain bytes, so a growing list of
// entries is reallocated in place rather than copied entry by entry.
Q_DECLARE_TYPEINFO(ServerEntry, Q_RELOCATABLE_TYPE);

using ServerEntries = QList<ServerEntry>;

// A text for a one-line box or a line of its own: a line break becomes a
// space. A name can carry one (a list file keeps a lone LF), and a one-line
// box would show it as nothing at all.
inline QString oneLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// "address:port" on one line: how a row is shown for editing and copied,
// and the form the finder and the edit dialog read back.
inline QString addressText(const ServerEntry &entry) {
    return oneLine(entry.address + u':' + entry.port);
}
