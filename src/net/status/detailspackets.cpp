// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/detailspackets.h"

#include "net/status/fieldreader.h"
#include "net/status/packetframe.h"

#include <algorithm>
#include <cmath>

namespace {

using PacketFrame::kHeaderLength;

// The request types ('U', 'V') and the reply types ('D', 'E') are all compared with the byte that
// follows the four-byte header.
constexpr char kPlayersRequestType = 'U';
constexpr char kRulesRequestType = 'V';
constexpr char kPlayersType = 'D';
constexpr char kRulesType = 'E';

// A rejected reply keeps kind Rejected and empty lists, so only the fault tells why it was
// rejected.
DetailsReply rejected(DetailsReply::Fault fault) {
    DetailsReply reply;
    reply.fault = fault;
    return reply;
}

// Truncates toward zero, so 125.9 seconds shows as 125. NaN, infinities, negatives and anything
// past kMaxSecondsPlayed give no time at all.
std::optional<qint64> wholeSeconds(float duration) {
    // Compared as doubles: the float nearest the limit is past it.
    if (!std::isfinite(duration) || duration < 0.0f ||
        double(duration) > double(DetailsPackets::kMaxSecondsPlayed))
        return std::nullopt;
    return qint64(duration);
}

DetailsReply parsePlayers(QByteArrayView packet) {
    // Reading starts after the header and the type byte, at offset 5.
    FieldReader in(packet, kHeaderLength + 1);
    // The count is a single byte, so at most 255 entries are ever reserved.
    const int count = in.byte();
    DetailsReply reply;
    reply.kind = DetailsReply::Kind::Players;
    reply.players.reserve(count);
    // An entry that runs past the end is still appended, but the check after the loop then rejects
    // the whole reply, so a partial list is never handed back.
    for (int i = 0; i < count && in.ok(); ++i) {
        PlayerEntry player;
        player.index = in.byte();
        player.name = in.text();
        // The four bytes are read unsigned and taken as two's complement: FF FF FF FF gives a
        // score of -1.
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
    // This count is two bytes, up to 65535, which is why kMaxRules is checked before anything is
    // reserved.
    const int count = int(in.littleEndian(2));
    if (!in.ok())
        return rejected(DetailsReply::Fault::CutShort);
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
    return PacketFrame::challengedRequest(kPlayersRequestType, challenge);
}

QByteArray rulesRequest(std::optional<quint32> challenge) {
    return PacketFrame::challengedRequest(kRulesRequestType, challenge);
}

QByteArray oldPlayersRequest() {
    return PacketFrame::wordRequest("players");
}

QByteArray oldRulesRequest() {
    return PacketFrame::wordRequest("rules");
}

// replyOfTheFrame settles split parts, unframed packets and challenges. Anything it passes on is a
// Single packet of at least five bytes, so typeOf may read the type byte.
DetailsReply parseReply(QByteArrayView packet) {
    if (std::optional<DetailsReply> framed = PacketFrame::replyOfTheFrame<DetailsReply>(packet))
        return *framed;
    switch (PacketFrame::typeOf(packet)) {
    case kPlayersType:
        return parsePlayers(packet);
    case kRulesType:
        return parseRules(packet);
    default:
        return rejected(DetailsReply::Fault::UnknownType);
    }
}

} // namespace DetailsPackets
