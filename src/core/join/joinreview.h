// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/join/modfolder.h"

#include <QString>

struct StatusReply;

// What a server's reply to the status query means for joining it with the
// game in hand, before anything starts: whether the game can speak its
// network protocol, which mod it runs and whether that is installed, and
// whether it wants a password. Join asks the player about each of them.
struct JoinReview {
    // The Steam version's network protocols are 47 and 48; the pre-Steam
    // game speaks 46 and cannot join them.
    static constexpr int kFirstSteamProtocol = 47;

    // 0 when the reply gave none.
    int protocol = 0;
    ModFolder mod;
    // The server's reply says it has a password.
    bool password = false;

    bool steamOnly() const { return protocol >= kFirstSteamProtocol; }

    // The review of `reply` for the game folder `gameFolder` (HLPath as
    // stored).
    static JoinReview of(const StatusReply &reply, const QString &gameFolder);
};
