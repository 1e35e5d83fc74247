// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/status/statusreply.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The packets of the status queries that Half-Life servers of every era
// answer: A2S_INFO, which current servers know, and "details" and
// "infostring", which the game's first servers (network protocol 46) answer
// instead. No socket here: the query client sends what the request
// functions build and hands every datagram that comes back to parseReply.
//
// Replies come from anyone on the network. The reader checks every byte it
// takes against the end of the datagram, caps every text it keeps, and
// believes no count: a reply that does not hold all of its fields is
// rejected, never guessed at.
namespace StatusPackets {

// An info string with more keys than this is no server's; the game's own
// servers send about twenty.
inline constexpr int kMaxInfoKeys = 64;

// The A2S_INFO request: FF FF FF FF 54 "Source Engine Query" 00 (25 bytes),
// and the same with the four bytes of a challenge appended (29 bytes).
QByteArray infoRequest(std::optional<quint32> challenge = std::nullopt);
// FF FF FF FF "details" 00, answered with an 'm' reply.
QByteArray detailsRequest();
// FF FF FF FF "infostring" 00, answered with "infostringresponse".
QByteArray infoStringRequest();

StatusReply parseReply(QByteArrayView packet);

} // namespace StatusPackets
