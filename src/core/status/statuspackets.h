#pragma once

#include "core/status/statusreply.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The packets of the A2S_INFO query that Source and GoldSrc servers answer.
// No socket here: the query client sends what infoRequest builds and hands
// every datagram that comes back to parseReply.
//
// Replies come from anyone on the network. The reader checks every byte it
// takes against the end of the datagram, caps every text it keeps, and
// believes no count: a reply that does not hold all of its fields is
// rejected, never guessed at.
namespace StatusPackets {

// Texts longer than this (in UTF-16 units) are cut; no server name, map or
// game the game itself shows comes near it.
inline constexpr qsizetype kMaxTextLength = 256;

// The A2S_INFO request: FF FF FF FF 54 "Source Engine Query" 00 (25 bytes),
// and the same with the four bytes of a challenge appended (29 bytes).
QByteArray infoRequest(std::optional<quint32> challenge = std::nullopt);

StatusReply parseReply(QByteArrayView packet);

// A text of a reply: UTF-8 where the bytes are valid UTF-8, otherwise the
// program's code page, which decodes every byte. Cut to kMaxTextLength
// without splitting a character.
QString decodeText(QByteArrayView bytes);

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut short.
bool isValidUtf8(QByteArrayView bytes);

} // namespace StatusPackets
