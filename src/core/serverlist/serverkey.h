// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"

#include <QHashFunctions>
#include <QString>

// Which server a row names: its address and port exactly as written, the
// name left out. Two rows with the same key are one server to every part of
// the program (the duplicate test, the merge with the game's file, the
// finder, the status results), so the key is made in one way only.
struct ServerKey {
    QString address;
    QString port;

    static ServerKey of(const ServerEntry &entry) { return {entry.address, entry.port}; }

    friend bool operator==(const ServerKey &, const ServerKey &) = default;
};

Q_DECLARE_TYPEINFO(ServerKey, Q_RELOCATABLE_TYPE);

inline size_t qHash(const ServerKey &key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.address, key.port);
}
