// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/statuspackets.h"
#include "net/status/replytext.h"

#include "core/text/codepage.h"
#include "net/status/fieldreader.h"
#include "net/status/packetframe.h"

#include <algorithm>
#include <cctype>

namespace {

using PacketFrame::kHeaderLength;

constexpr char kRequestType = 'T';
constexpr char kInfoType = 'I';
constexpr char kOldInfoType = 'm';
constexpr char kInfoStringType = 'i';

constexpr char kDetailsWord[] = "details";
constexpr char kInfoStringWord[] = "infostring";
constexpr char kInfoStringReplyWord[] = "infostringresponse";

// The Ship's servers put three more bytes before the version.
constexpr int kTheShipAppId = 2400;

StatusReply rejected(StatusReply::Fault fault) {
    StatusReply reply;
    reply.fault = fault;
    return reply;
}

// The optional fields after the version; what the flag byte announces must
// all be there, or none of it is kept.
void readExtraData(FieldReader &in, StatusReply &reply) {
    if (in.atEnd())
        return;
    const int flags = in.byte();
    StatusReply extra;
    if (flags & 0x80)
        extra.gamePort = int(in.littleEndian(2));
    if (flags & 0x10)
        extra.steamId = in.littleEndian(8);
    if (flags & 0x40) {
        extra.sourceTvPort = int(in.littleEndian(2));
        extra.sourceTvName = in.text();
    }
    if (flags & 0x20)
        extra.keywords = in.text();
    if (flags & 0x01)
        extra.gameId = in.littleEndian(8);
    if (!in.ok())
        return;
    reply.gamePort = extra.gamePort;
    reply.steamId = extra.steamId;
    reply.sourceTvPort = extra.sourceTvPort;
    reply.sourceTvName = extra.sourceTvName;
    reply.keywords = extra.keywords;
    reply.gameId = extra.gameId;
}

StatusReply parseInfo(QByteArrayView packet) {
    FieldReader in(packet, kHeaderLength + 1);
    StatusReply reply;
    reply.kind = StatusReply::Kind::Info;
    reply.protocol = in.byte();
    reply.name = in.text();
    reply.map = in.text();
    reply.folder = in.text();
    reply.game = in.text();
    reply.appId = int(in.littleEndian(2));
    reply.players = in.byte();
    reply.maxPlayers = in.byte();
    reply.bots = in.byte();
    reply.serverType = char(in.byte());
    reply.environment = char(in.byte());
    reply.password = in.byte() != 0;
    reply.vac = in.byte() != 0;
    if (reply.appId == kTheShipAppId) {
        // Game mode, witnesses and duration: nothing the status shows.
        in.byte();
        in.byte();
        in.byte();
    }
    reply.version = in.text();
    if (!in.ok())
        return rejected(StatusReply::Fault::CutShort);
    readExtraData(in, reply);
    return reply;
}

StatusReply parseOldInfo(QByteArrayView packet) {
    FieldReader in(packet, kHeaderLength + 1);
    StatusReply reply;
    reply.kind = StatusReply::Kind::OldInfo;
    reply.reportedAddress = in.text();
    reply.name = in.text();
    reply.map = in.text();
    reply.folder = in.text();
    reply.game = in.text();
    reply.players = in.byte();
    reply.maxPlayers = in.byte();
    reply.protocol = in.byte();
    reply.serverType = char(in.byte());
    reply.environment = char(in.byte());
    reply.password = in.byte() != 0;
    reply.isMod = in.byte() == 1;
    if (reply.isMod) {
        reply.modLink = in.text();
        reply.modDownload = in.text();
        in.byte(); // always zero
        reply.modVersion = qint32(in.littleEndian(4));
        reply.modSize = qint32(in.littleEndian(4));
        reply.modServerOnly = in.byte() != 0;
        reply.modOwnDll = in.byte() != 0;
    }
    if (!in.ok())
        return rejected(StatusReply::Fault::CutShort);
    // Servers of the first years end here; VAC came later, and the bots'
    // count with it.
    if (in.atEnd())
        return reply;
    reply.vac = in.byte() != 0;
    reply.bots = in.byte();
    if (!in.ok())
        return rejected(StatusReply::Fault::CutShort);
    return reply;
}

// A count or a protocol in an info string: one to three ASCII digits, up to
// 255, as the other replies carry them in a byte. Anything else is no
// number the program believes.
std::optional<int> smallNumber(QByteArrayView value) {
    if (value.isEmpty() || value.size() > 3)
        return std::nullopt;
    int number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number > 255)
        return std::nullopt;
    return number;
}

// The keys of an info string that the status shows.
enum class InfoKey {
    Hostname,
    Map,
    GameDir,
    Description,
    Address,
    Players,
    Max,
    Bots,
    Protocol,
    Password,
    Secure,
    Dedicated,
    Os,
    Count
};

std::optional<InfoKey> infoKey(QByteArrayView key) {
    static constexpr const char *kNames[int(InfoKey::Count)] = {
        "hostname", "map",      "gamedir",  "description", "address",   "players", "max",
        "bots",     "protocol", "password", "secure",      "dedicated", "os"};
    for (int i = 0; i < int(InfoKey::Count); ++i) {
        if (key == QByteArrayView(kNames[i]))
            return InfoKey(i);
    }
    return std::nullopt;
}

// One key of an info string and what it fills. A key that comes again
// changes nothing: the engine's own lookup takes the first.
void takeInfoValue(QByteArrayView keyText, QByteArrayView value, StatusReply &reply,
                   quint32 &seen) {
    const std::optional<InfoKey> key = infoKey(keyText);
    if (!key)
        return;
    const quint32 bit = 1u << int(*key);
    if (seen & bit)
        return;
    seen |= bit;
    const std::optional<int> number = smallNumber(value);
    switch (*key) {
    case InfoKey::Hostname:
        reply.name = ReplyText::kept(value);
        break;
    case InfoKey::Map:
        reply.map = ReplyText::kept(value);
        break;
    case InfoKey::GameDir:
        reply.folder = ReplyText::kept(value);
        break;
    case InfoKey::Description:
        reply.game = ReplyText::kept(value);
        break;
    case InfoKey::Address:
        reply.reportedAddress = ReplyText::kept(value);
        break;
    case InfoKey::Players:
        reply.players = number.value_or(0);
        break;
    case InfoKey::Max:
        reply.maxPlayers = number.value_or(0);
        break;
    case InfoKey::Bots:
        reply.bots = number.value_or(0);
        break;
    case InfoKey::Protocol:
        reply.protocol = number.value_or(0);
        break;
    case InfoKey::Password:
        reply.password = number.value_or(0) != 0;
        break;
    case InfoKey::Secure:
        if (number)
            reply.vac = *number != 0;
        break;
    case InfoKey::Dedicated:
        if (number)
            reply.serverType = *number != 0 ? 'd' : 'l';
        break;
    case InfoKey::Os:
        // One letter, as the environment byte of the other replies.
        if (value.size() == 1 && std::isalpha(static_cast<unsigned char>(value[0])))
            reply.environment = value[0];
        break;
    case InfoKey::Count:
        break;
    }
}

// FF FF FF FF "infostringresponse" 00, then "\key\value\key\value..." and a
// zero byte. Keys come in any order and any may be missing; the ones the
// status does not show are passed over. A key left without its value (a
// backslash at the very end is one) is dropped; a value that should be a
// number and is not leaves its field unknown.
StatusReply parseInfoString(FieldReader &in) {
    const QByteArrayView info = in.rawText();
    if (!in.ok())
        return rejected(StatusReply::Fault::CutShort);
    StatusReply reply;
    reply.kind = StatusReply::Kind::InfoString;
    quint32 seen = 0;
    int keys = 0;
    qsizetype at = info.startsWith('\\') ? 1 : 0;
    while (at < info.size()) {
        const qsizetype keyEnd = info.indexOf('\\', at);
        if (keyEnd < 0)
            break;
        qsizetype valueEnd = info.indexOf('\\', keyEnd + 1);
        if (valueEnd < 0)
            valueEnd = info.size();
        if (++keys > StatusPackets::kMaxInfoKeys)
            return rejected(StatusReply::Fault::TooManyKeys);
        takeInfoValue(info.sliced(at, keyEnd - at), info.sliced(keyEnd + 1, valueEnd - keyEnd - 1),
                      reply, seen);
        at = valueEnd + 1;
    }
    return reply;
}

// The packets whose type is a word: "infostringresponse" and its zero byte.
StatusReply parseWordReply(QByteArrayView packet) {
    FieldReader in(packet, kHeaderLength);
    const QByteArrayView word = in.rawText();
    if (!in.ok()) {
        // The word itself cut short, or a packet of some other kind.
        const QByteArrayView rest = packet.sliced(kHeaderLength);
        return QByteArrayView(kInfoStringReplyWord).startsWith(rest)
                   ? rejected(StatusReply::Fault::CutShort)
                   : rejected(StatusReply::Fault::UnknownType);
    }
    if (word != QByteArrayView(kInfoStringReplyWord))
        return rejected(StatusReply::Fault::UnknownType);
    return parseInfoString(in);
}

} // namespace

namespace StatusPackets {

QByteArray infoRequest(std::optional<quint32> challenge) {
    // The query text ends with its zero byte, and the challenge, where
    // there is one, follows it.
    QByteArray request = PacketFrame::typedRequest(kRequestType, "Source Engine Query");
    request += '\0';
    if (challenge)
        PacketFrame::appendLittleEndian(request, *challenge);
    return request;
}

QByteArray detailsRequest() {
    return PacketFrame::wordRequest(kDetailsWord);
}

QByteArray infoStringRequest() {
    return PacketFrame::wordRequest(kInfoStringWord);
}

StatusReply parseReply(QByteArrayView packet) {
    if (std::optional<StatusReply> framed = PacketFrame::replyOfTheFrame<StatusReply>(packet))
        return *framed;
    switch (PacketFrame::typeOf(packet)) {
    case kInfoType:
        return parseInfo(packet);
    case kOldInfoType:
        return parseOldInfo(packet);
    case kInfoStringType:
        return parseWordReply(packet);
    default:
        return rejected(StatusReply::Fault::UnknownType);
    }
}

} // namespace StatusPackets
