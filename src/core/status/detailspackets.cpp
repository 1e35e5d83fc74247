// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/status/detailspackets.h"

#include "core/status/fieldreader.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds the requests for a server's player and rule lists and parses the replies. Each reply
// begins with a fixed four-byte header followed by a one-byte type. parseReply checks the header
// and picks the parser by that type byte. Each parser reads fields in order through a FieldReader
// started just past the type byte, and rejects the whole reply with a Fault once the reader runs
// out. A challenge reply yields a 32-bit value, the type the challenged requests accept.
constexpr char kSinglePacket[] = "\xFF\xFF\xFF\xFF";
constexpr char kSplitPacket[] = "\xFE\xFF\xFF\xFF";
constexpr qsizetype kHeaderLength = 4;

constexpr char kPlayersRequestType = 'U';
constexpr char kRulesRequestType = 'V';
constexpr char kChallengeType = 'A';
constexpr char kPlayersType = 'D';
constexpr char kRulesType = 'E';

// The returned reply holds only the fault; its kind and lists stay at their defaults.
DetailsReply rejected(DetailsReply::Fault fault) {
    DetailsReply reply;
    reply.fault = fault;
    return reply;
}

// The request is nine bytes: header, type, then the challenge low byte first, so 0x12345678 is
// appended as 78 56 34 12. Without a challenge, all four bytes are 0xFF.
QByteArray challengedRequest(char type, std::optional<quint32> challenge) {
    QByteArray request(kSinglePacket, kHeaderLength);
    request += type;
    const quint32 value = challenge.value_or(0xFFFFFFFFu);
    for (int i = 0; i < 4; ++i)
        request += char((value >> (8 * i)) & 0xFF);
    return request;
}

std::optional<qint64> wholeSeconds(float duration) {
    // Compared as doubles: the float nearest the limit is past it.
    if (!std::isfinite(duration) || duration < 0.0f ||
        double(duration) > double(DetailsPackets::kMaxSecondsPlayed))
        return std::nullopt;
    // The cast truncates toward zero, so 59.9 gives 59.
    return qint64(duration);
}

DetailsReply parsePlayers(QByteArrayView packet) {
    FieldReader in(packet, kHeaderLength + 1);
    const int count = in.byte();
    DetailsReply reply;
    reply.kind = DetailsReply::Kind::Players;
    reply.players.reserve(count);
    // The loop stops as soon as the reader fails. The check after it turns any short read, even in
    // the last entry's time, into CutShort, dropping the entries already parsed.
    for (int i = 0; i < count && in.ok(); ++i) {
        PlayerEntry player;
        player.index = in.byte();
        player.name = in.text();
        // The score is read as four unsigned little-endian bytes and reinterpreted as signed, so
        // FF FF FF FF gives -1.
        player.score = qint32(quint32(in.littleEndian(4)));
        player.secondsPlayed = wholeSeconds(in.float32());
        reply.players.append(player);
    }
    // Bytes after the last entry (The Ship's deaths and money) are not
    // looked at.
    if (!in.ok())
        return rejected(DetailsReply::Fault::CutShort);
    return reply;
}

DetailsReply parseRules(QByteArrayView packet) {
    FieldReader in(packet, kHeaderLength + 1);
    const int count = int(in.littleEndian(2));
    if (!in.ok())
        return rejected(DetailsReply::Fault::CutShort);
    // The count is checked before any rule is read, so an oversized claim is refused at once
    // rather than read partway.
    if (count > DetailsPackets::kMaxRules)
        return rejected(DetailsReply::Fault::TooManyRules);
    DetailsReply reply;
    reply.kind = DetailsReply::Kind::Rules;
    // Reserved only as far as the packet could hold: two zero bytes a rule.
    reply.rules.reserve(std::min<qsizetype>(count, packet.size() / 2));
    for (int i = 0; i < count && in.ok(); ++i) {
        RuleEntry rule;
        rule.name = in.text();
        rule.value = in.text();
        reply.rules.append(rule);
    }
    if (!in.ok())
        return rejected(DetailsReply::Fault::CutShort);
    return reply;
}

} // namespace

namespace DetailsPackets {

QByteArray playersRequest(std::optional<quint32> challenge) {
    return challengedRequest(kPlayersRequestType, challenge);
}

QByteArray rulesRequest(std::optional<quint32> challenge) {
    return challengedRequest(kRulesRequestType, challenge);
}

QByteArray oldPlayersRequest() {
    return QByteArray(kSinglePacket, kHeaderLength) + "players" + '\0';
}

QByteArray oldRulesRequest() {
    return QByteArray(kSinglePacket, kHeaderLength) + "rules" + '\0';
}

DetailsReply parseReply(QByteArrayView packet) {
    // The split check comes first and needs only the four header bytes, so a split packet of any
    // length reports SplitPacket rather than NoHeader.
    if (packet.size() >= kHeaderLength &&
        packet.first(kHeaderLength) == QByteArrayView(kSplitPacket, kHeaderLength))
        return rejected(DetailsReply::Fault::SplitPacket);
    // One byte past the header is required so that the type can be read at packet[kHeaderLength].
    if (packet.size() < kHeaderLength + 1 ||
        packet.first(kHeaderLength) != QByteArrayView(kSinglePacket, kHeaderLength))
        return rejected(DetailsReply::Fault::NoHeader);

    switch (packet[kHeaderLength]) {
    case kChallengeType: {
        FieldReader in(packet, kHeaderLength + 1);
        DetailsReply reply;
        reply.kind = DetailsReply::Kind::Challenge;
        // The challenge is four little-endian bytes; a shorter reply is CutShort, and any bytes
        // after them are ignored.
        reply.challenge = quint32(in.littleEndian(4));
        if (!in.ok())
            return rejected(DetailsReply::Fault::CutShort);
        return reply;
    }
    case kPlayersType:
        return parsePlayers(packet);
    case kRulesType:
        return parseRules(packet);
    default:
        return rejected(DetailsReply::Fault::UnknownType);
    }
}

} // namespace DetailsPackets
