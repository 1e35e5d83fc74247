// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// The frame that every query datagram of the game's servers shares, of every
// era: a packet of its own begins with FF FF FF FF, a part of a reply split
// over several packets with FE FF FF FF. Requests are built here, and a
// reply's frame is told here, so that no reader has its own copy of them.
namespace PacketFrame {

inline constexpr qsizetype kHeaderLength = 4;
// The reply that hands out a challenge: its type byte, then the challenge.
inline constexpr char kChallengeType = 'A';

enum class Kind {
    // FF FF FF FF and at least a type byte after it.
    Single,
    // FE FF FF FF: a part of a split reply.
    SplitPart,
    // Anything else, a bare header included.
    NoFrame,
};

Kind kindOf(QByteArrayView packet);

// The type byte of a Single packet.
inline char typeOf(QByteArrayView packet) {
    return packet[kHeaderLength];
}

// A request of the first servers: the header and a word, ended by a zero
// byte ("details", "players").
QByteArray wordRequest(QByteArrayView word);

// A request of one type byte, then `body` as it is.
QByteArray typedRequest(char type, QByteArrayView body = {});

// A request of one type byte and the challenge the server handed out,
// little-endian; without one, FF FF FF FF, which asks the server for one.
QByteArray challengedRequest(char type, std::optional<quint32> challenge);

// Appends `value` as four little-endian bytes.
void appendLittleEndian(QByteArray &request, quint32 value);

// The challenge of a Single packet of kChallengeType; nothing when the
// packet is too short to hold it.
std::optional<quint32> challengeOf(QByteArrayView packet);

// The reply as far as the frame alone tells it, for the readers of both
// queries, whose replies share the fields `kind`, `fault` and `challenge`:
// a split part, no frame, or a challenge (read, or cut short). Nothing when
// the reply's own type byte is for the caller to read.
template <typename Reply> std::optional<Reply> replyOfTheFrame(QByteArrayView packet) {
    Reply reply;
    switch (kindOf(packet)) {
    case Kind::SplitPart:
        reply.fault = Reply::Fault::SplitPacket;
        return reply;
    case Kind::NoFrame:
        reply.fault = Reply::Fault::NoHeader;
        return reply;
    case Kind::Single:
        break;
    }
    if (typeOf(packet) != kChallengeType)
        return std::nullopt;
    if (const std::optional<quint32> challenge = challengeOf(packet)) {
        reply.kind = Reply::Kind::Challenge;
        reply.challenge = *challenge;
    } else {
        reply.fault = Reply::Fault::CutShort;
    }
    return reply;
}

} // namespace PacketFrame
