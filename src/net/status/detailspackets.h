// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/status/detailsreply.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The packets that ask a server who is playing and how it is set up.
// Current servers answer A2S_PLAYER (FF FF FF FF 55) and A2S_RULES (56)
// once the request carries the challenge they hand out; the game's first
// servers answer "players" and "rules" with the same replies and no
// challenge. No socket here: DetailsFetch decides what goes when.
//
// The replies are read like the status replies (StatusPackets): every byte
// is checked against the end, every text is decoded, capped and cleared of
// control characters the same way, and a count is believed only as far as
// the entries it announces are all there.
namespace DetailsPackets {

// An 'E' reply announcing more rules than this is rejected whole. A
// GoldSrc server with every plug-in loaded shows a few hundred; a split
// reply, 15 parts of 1,400 bytes, holds at most about ten thousand.
inline constexpr int kMaxRules = 1024;

// The most seconds a player's time may be and still be shown: what a
// 32-bit count of seconds holds, some 68 years.
inline constexpr qint64 kMaxSecondsPlayed = 0x7FFFFFFF;

// A2S_PLAYER and A2S_RULES. Without a challenge the request carries
// FF FF FF FF, which asks the server for one.
QByteArray playersRequest(std::optional<quint32> challenge = std::nullopt);
QByteArray rulesRequest(std::optional<quint32> challenge = std::nullopt);
// FF FF FF FF "players" 00 and FF FF FF FF "rules" 00.
QByteArray oldPlayersRequest();
QByteArray oldRulesRequest();

// A whole reply: a single datagram, or the parts of a split one put
// together.
DetailsReply parseReply(QByteArrayView packet);

} // namespace DetailsPackets
