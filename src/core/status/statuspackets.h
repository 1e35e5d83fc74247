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

// Texts longer than this (in UTF-16 units) are cut; no server name, map or
// game the game itself shows comes near it.
inline constexpr qsizetype kMaxTextLength = 256;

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

// A text of a reply: UTF-8 where the bytes are valid UTF-8, otherwise the
// program's code page, which decodes every byte. Cut to kMaxTextLength
// without splitting a character.
QString decodeText(QByteArrayView bytes);

// A text of a reply as the program keeps it: decoded, cut, and with every
// control character a space (see withoutControls).
QString replyText(QByteArrayView bytes);

// `text` with every control character (U+0000 to U+001F, U+007F to U+009F)
// and the line and paragraph separators (U+2028, U+2029) made a space, one
// for one. A cell shows one line, and a tab would split a copied row; a
// space keeps the words of "two\r\nlines" apart, as the edit dialog does.
QString withoutControls(QString text);

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut short.
bool isValidUtf8(QByteArrayView bytes);

} // namespace StatusPackets
