// SPDX-License-Identifier: GPL-3.0-or-later
#include "teststatusserver.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

// Every reply built below begins with these four bytes, and each request constant is compared
// whole, so a request with extra or missing bytes matches none of them.
const QByteArray kSingle("\xFF\xFF\xFF\xFF", 4);
// 4 + 20 + 1 = 25 bytes; a challenged request is these 25 bytes followed by four more, 29 in all.
const QByteArray kRequest = kSingle + QByteArray("TSource Engine Query", 20) + '\0';
const QByteArray kDetails = kSingle + QByteArray("details", 7) + '\0';
const QByteArray kInfoString = kSingle + QByteArray("infostring", 10) + '\0';
const QByteArray kPlayersWord = kSingle + QByteArray("players", 7) + '\0';
const QByteArray kRulesWord = kSingle + QByteArray("rules", 5) + '\0';
// A GoldSrc server's parts: 1,400 bytes at most, nine of them the header.
constexpr int kSplitPartSize = 1400 - 9;

struct Named {
    TestStatusServer::Behaviour behaviour;
    const char *name;
};
using B = TestStatusServer::Behaviour;
// The size must equal the number of entries listed; behaviourNames gives them in this order.
constexpr std::array<Named, 22> kNames{{
    {B::Info, "info"},
    {B::OldInfo, "old"},
    {B::OldInfoWithMod, "old-mod"},
    {B::Both, "both"},
    {B::Challenge, "challenge"},
    {B::EndlessChallenges, "endless-challenges"},
    {B::Silent, "silent"},
    {B::SecondTry, "second-try"},
    {B::Truncated, "truncated"},
    {B::Garbage, "garbage"},
    {B::SplitPacket, "split"},
    {B::OtherPort, "other-port"},
    {B::OldDetails, "old-details"},
    {B::OldInfoString, "old-infostring"},
    {B::OldBoth, "old-both"},
    {B::OldShort, "old-short"},
    {B::InfoOnly, "info-only"},
    {B::SplitRules, "split-rules"},
    {B::SplitRulesReversed, "split-rules-reversed"},
    {B::SplitRulesMissingPart, "split-rules-missing"},
    {B::SplitRulesWrongId, "split-rules-wrong-id"},
    {B::SplitRulesCompressed, "split-rules-compressed"},
}};

void addText(QByteArray &packet, const QByteArray &text) {
    packet += text;
    packet += '\0';
}

// Keeps only the low eight bits: 300 is written as 44.
void addByte(QByteArray &packet, int value) {
    packet += char(value & 0xFF);
}

// Lowest byte first: 27015 (0x6987) with two bytes gives 0x87, then 0x69. Bytes beyond `bytes` are
// dropped.
void addLittleEndian(QByteArray &packet, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        addByte(packet, int(value >> (8 * i)));
}

// The behaviours whose rules reply is made long and sent in parts by detailsRepliesTo.
bool isSplitRules(TestStatusServer::Behaviour behaviour) {
    switch (behaviour) {
    case B::SplitRules:
    case B::SplitRulesReversed:
    case B::SplitRulesMissingPart:
    case B::SplitRulesWrongId:
    case B::SplitRulesCompressed:
        return true;
    default:
        return false;
    }
}

// The reverse of addLittleEndian over the first four bytes: 01 02 03 04 reads as 0x04030201. The
// caller must pass at least four bytes.
quint32 littleEndian32(QByteArrayView bytes) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

} // namespace

TestStatusServer::TestStatusServer(Behaviour behaviour, QObject *parent)
    : TestStatusServer(behaviour, Details(), parent) {}

TestStatusServer::TestStatusServer(Behaviour behaviour, const Details &details, QObject *parent)
    : QObject(parent), m_behaviour(behaviour), m_details(details), m_socket(new QUdpSocket(this)) {
    connect(m_socket, &QUdpSocket::readyRead, this, &TestStatusServer::readRequests);
}

TestStatusServer::~TestStatusServer() = default;

// A failed bind returns false with no second socket made.
bool TestStatusServer::listen(quint16 port) {
    if (!m_socket->bind(QHostAddress(QHostAddress::LocalHost), port))
        return false;
    if (m_behaviour == Behaviour::OtherPort) {
        // For OtherPort a second socket on a free port is opened, and readRequests sends every
        // reply from it, so replies come from a port other than the one asked; listen then reports
        // that bind.
        m_otherSocket = new QUdpSocket(this);
        return m_otherSocket->bind(QHostAddress(QHostAddress::LocalHost), 0);
    }
    return true;
}

quint16 TestStatusServer::port() const {
    return m_socket->localPort();
}

QStringList TestStatusServer::behaviourNames() {
    QStringList names;
    for (const Named &named : kNames)
        names << QString::fromLatin1(named.name);
    return names;
}

std::optional<TestStatusServer::Behaviour>
TestStatusServer::behaviourFromName(const QString &name) {
    for (const Named &named : kNames) {
        if (name == QLatin1String(named.name))
            return named.behaviour;
    }
    return std::nullopt;
}

QString TestStatusServer::behaviourName(Behaviour behaviour) {
    for (const Named &named : kNames) {
        if (named.behaviour == behaviour)
            return QString::fromLatin1(named.name);
    }
    // An empty string for a behaviour kNames does not list.
    return {};
}

QByteArray TestStatusServer::infoReply() const {
    const Details &d = m_details;
    QByteArray packet = kSingle + 'I';
    addByte(packet, d.protocol);
    addText(packet, d.name);
    addText(packet, d.map);
    addText(packet, d.folder);
    addText(packet, d.game);
    // The app id as two bytes, lowest first.
    addLittleEndian(packet, quint64(d.appId), 2);
    addByte(packet, d.players);
    addByte(packet, d.maxPlayers);
    addByte(packet, d.bots);
    addByte(packet, d.serverType);
    addByte(packet, d.environment);
    addByte(packet, d.password ? 1 : 0);
    addByte(packet, d.vac ? 1 : 0);
    addText(packet, d.version);
    // Extra data: the game port, as current GoldSrc servers send it.
    addByte(packet, 0x80);
    addLittleEndian(packet, 27015, 2);
    return packet;
}

// `withMod` adds the mod fields and sets the flag byte before them to 1; `endsAfterMod` stops
// right after them, so OldShort's reply lacks the last two bytes, the VAC and bot counts.
QByteArray TestStatusServer::oldInfoReply(bool withMod, bool endsAfterMod) const {
    const Details &d = m_details;
    QByteArray packet = kSingle + 'm';
    // The address is the main socket's port, not the second socket's.
    addText(packet, "127.0.0.1:" + QByteArray::number(port()));
    addText(packet, d.name);
    addText(packet, d.map);
    addText(packet, d.folder);
    addText(packet, d.game);
    addByte(packet, d.players);
    addByte(packet, d.maxPlayers);
    addByte(packet, d.protocol);
    // Server type and environment go upper-case here: 'd' becomes 'D'.
    addByte(packet, std::toupper(static_cast<unsigned char>(d.serverType)));
    addByte(packet, std::toupper(static_cast<unsigned char>(d.environment)));
    addByte(packet, d.password ? 1 : 0);
    addByte(packet, withMod ? 1 : 0);
    if (withMod) {
        addText(packet, "http://mod.invalid/");
        addText(packet, "http://mod.invalid/download");
        addByte(packet, 0);
        addLittleEndian(packet, 1, 4);
        addLittleEndian(packet, 184320, 4);
        addByte(packet, 0);
        addByte(packet, 1);
    }
    if (endsAfterMod)
        return packet;
    addByte(packet, d.vac ? 1 : 0);
    addByte(packet, d.bots);
    return packet;
}

QByteArray TestStatusServer::infoStringReply() const {
    const Details &d = m_details;
    // The keys in the order the game's first servers sent them; no bots
    // then, so the key comes only when there are some.
    QByteArray info = "\\protocol\\" + QByteArray::number(d.protocol);
    info += "\\address\\127.0.0.1:" + QByteArray::number(port());
    info += "\\players\\" + QByteArray::number(d.players);
    info += "\\lan\\0\\max\\" + QByteArray::number(d.maxPlayers);
    if (d.bots > 0)
        info += "\\bots\\" + QByteArray::number(d.bots);
    info += "\\description\\" + d.game;
    info += "\\hostname\\" + d.name;
    info += "\\map\\" + d.map;
    // Only 'd' counts as dedicated; any other server type is written as 0.
    info += QByteArray("\\dedicated\\") + (d.serverType == 'd' ? "1" : "0");
    info += QByteArray("\\password\\") + (d.password ? "1" : "0");
    // Only 'l' is written as 'l'; any other environment is written as 'w'.
    info += "\\proxytarget\\0\\os\\" + QByteArray(1, d.environment == 'l' ? 'l' : 'w');
    info += "\\gamedir\\" + d.folder;
    info += QByteArray("\\secure\\") + (d.vac ? "1" : "0");
    QByteArray packet = kSingle;
    addText(packet, "infostringresponse");
    addText(packet, info);
    return packet;
}

QByteArray TestStatusServer::playersReply() const {
    QByteArray packet = kSingle + 'D';
    // The count byte keeps only the low eight bits, so more than 255 players would give a wrong
    // count.
    addByte(packet, int(m_details.playerList.size()));
    int number = 0;
    for (const Player &player : m_details.playerList) {
        // The game's servers number the entries from 1; QStat stops at the
        // first that breaks the count.
        addByte(packet, ++number);
        addText(packet, player.name);
        addLittleEndian(packet, quint32(player.score), 4);
        quint32 bits = 0;
        static_assert(sizeof bits == sizeof player.seconds);
        // The four bytes of `seconds` are copied as they are, so the value is sent unconverted,
        // lowest byte first.
        std::memcpy(&bits, &player.seconds, sizeof bits);
        addLittleEndian(packet, bits, 4);
    }
    return packet;
}

QByteArray TestStatusServer::rulesReply() const {
    QList<Rule> rules = m_details.ruleList;
    if (isSplitRules(m_behaviour)) {
        // Plug-ins' settings, as many as it takes to fill three parts.
        for (int i = 0; i < 120; ++i)
            rules.append({"amx_tallowmere_setting_" + QByteArray::number(i),
                          "value number " + QByteArray::number(i * 7)});
    }
    QByteArray packet = kSingle + 'E';
    // The count covers the added plug-in rules too, since it is taken after they are appended.
    addLittleEndian(packet, quint64(rules.size()), 2);
    for (const Rule &rule : std::as_const(rules)) {
        addText(packet, rule.name);
        addText(packet, rule.value);
    }
    return packet;
}

QList<QByteArray> TestStatusServer::splitRulesReply(quint32 id) const {
    const QByteArray whole = rulesReply();
    // Rounds up: a 3000-byte reply gives (3000 + 1390) / 1391 = 3 parts, the last shorter.
    const int count = int((whole.size() + kSplitPartSize - 1) / kSplitPartSize);
    QList<QByteArray> parts;
    for (int number = 0; number < count; ++number) {
        // Each part's header is nine bytes: four fixed ones, the four-byte id, and one byte
        // holding the part number in the high four bits and the count in the low four, so part 1
        // of 3 is 0x13.
        QByteArray part("\xFE\xFF\xFF\xFF", 4);
        addLittleEndian(part, id, 4);
        addByte(part, (number << 4) | count);
        part += whole.mid(qsizetype(number) * kSplitPartSize, kSplitPartSize);
        parts.append(part);
    }
    return parts;
}

QByteArray TestStatusServer::challengeReply() {
    // A different number each time, as a server that forgets its last one.
    const quint32 challenge = 0x5EED0000u + quint32(m_challenges.size());
    m_challenges.append(challenge);
    QByteArray packet = kSingle + 'A';
    addLittleEndian(packet, challenge, 4);
    return packet;
}

// std::nullopt means the request is not a players or rules request and repliesTo goes on to the
// info requests; an empty list means it is one, but this server leaves it unanswered.
std::optional<QList<QByteArray>> TestStatusServer::detailsRepliesTo(const QByteArray &request) {
    // A request here is nine bytes: the header, 'U' for players or 'V' for rules, and a four-byte
    // challenge. The two fixed word requests are the other form.
    const bool a2s = request.size() == 9 && request.startsWith(kSingle) &&
                     (request[4] == 'U' || request[4] == 'V');
    const bool word = request == kPlayersWord || request == kRulesWord;
    if (!a2s && !word)
        return std::nullopt;
    const bool rules = request == kRulesWord || (a2s && request[4] == 'V');
    ++m_detailsRequests;

    bool knowsA2s = true;
    bool knowsWords = false;
    // The old behaviours know only the word requests; OldInfo, OldInfoWithMod and Both know both
    // forms; Silent and InfoOnly answer neither.
    switch (m_behaviour) {
    case Behaviour::OldDetails:
    case Behaviour::OldInfoString:
    case Behaviour::OldBoth:
    case Behaviour::OldShort:
        knowsA2s = false;
        knowsWords = true;
        break;
    case Behaviour::OldInfo:
    case Behaviour::OldInfoWithMod:
    case Behaviour::Both:
        knowsWords = true;
        break;
    case Behaviour::Silent:
    case Behaviour::InfoOnly:
        return QList<QByteArray>{};
    default:
        break;
    }
    if ((a2s && !knowsA2s) || (word && !knowsWords))
        return QList<QByteArray>{};

    switch (m_behaviour) {
    case Behaviour::Garbage:
        return QList<QByteArray>{QByteArray("This is no reply to anything.\n")};
    case Behaviour::EndlessChallenges:
        return QList<QByteArray>{challengeReply()};
    case Behaviour::SecondTry:
        // Nothing to the first request of each kind and form.
        if (m_received.count(request) < 2 &&
            !(a2s && littleEndian32(QByteArrayView(request).last(4)) == kDetailsChallenge))
            return QList<QByteArray>{};
        break;
    default:
        break;
    }
    // Any nine-byte request without the expected challenge gets a challenge reply holding it, and
    // the client must ask again with it.
    if (a2s && littleEndian32(QByteArrayView(request).last(4)) != kDetailsChallenge) {
        QByteArray packet = kSingle + 'A';
        addLittleEndian(packet, kDetailsChallenge, 4);
        return QList<QByteArray>{packet};
    }
    if (!rules) {
        const QByteArray whole = playersReply();
        // Truncated cuts the reply to its first half, rounded down.
        return QList<QByteArray>{m_behaviour == Behaviour::Truncated ? whole.left(whole.size() / 2)
                                                                     : whole};
    }
    if (!isSplitRules(m_behaviour)) {
        const QByteArray whole = rulesReply();
        return QList<QByteArray>{m_behaviour == Behaviour::Truncated ? whole.left(whole.size() / 2)
                                                                     : whole};
    }
    // Every reply a new id, as a server counts them.
    const quint32 id = m_nextSplitId++;
    QList<QByteArray> parts = splitRulesReply(id);
    switch (m_behaviour) {
    case Behaviour::SplitRulesReversed:
        std::reverse(parts.begin(), parts.end());
        break;
    case Behaviour::SplitRulesMissingPart:
        // Drops the second part, so at least two parts are expected; the 120 added rules are there
        // to make the reply that long.
        parts.removeAt(1);
        break;
    case Behaviour::SplitRulesWrongId: {
        QByteArray &last = parts.last();
        // Byte 5 is the second byte of the id, so the last part's id differs from the others'
        // while the rest of its header stays right.
        last[5] = char(last[5] ^ 0x40);
        break;
    }
    case Behaviour::SplitRulesCompressed:
        for (QByteArray &part : parts)
            part[7] = char(part[7] | 0x80);
        break;
    default:
        break;
    }
    return parts;
}

QList<QByteArray> TestStatusServer::repliesTo(const QByteArray &request) {
    // Any list, even an empty one, is returned as it is, so a details request never reaches the
    // info handling below.
    if (const std::optional<QList<QByteArray>> details = detailsRepliesTo(request))
        return *details;
    // A request the server does not know goes unanswered, as a real server
    // ignores it.
    switch (m_behaviour) {
    // These four behaviours answer only their own word requests and nothing else.
    case Behaviour::OldDetails:
        return request == kDetails ? QList<QByteArray>{oldInfoReply(false)} : QList<QByteArray>{};
    case Behaviour::OldShort:
        return request == kDetails ? QList<QByteArray>{oldInfoReply(false, true)}
                                   : QList<QByteArray>{};
    case Behaviour::OldInfoString:
        return request == kInfoString ? QList<QByteArray>{infoStringReply()} : QList<QByteArray>{};
    case Behaviour::OldBoth:
        if (request == kDetails)
            return {oldInfoReply(false)};
        if (request == kInfoString)
            return {infoStringReply()};
        return {};
    default:
        break;
    }
    const bool plain = request == kRequest;
    // Only the 25-byte request and the 29-byte one with a challenge appended count; anything else
    // goes unanswered.
    const bool challenged = request.size() == kRequest.size() + 4 && request.startsWith(kRequest);
    if (!plain && !challenged)
        return {};
    switch (m_behaviour) {
    case Behaviour::Info:
    case Behaviour::OtherPort:
    case Behaviour::InfoOnly:
    case Behaviour::SplitRules:
    case Behaviour::SplitRulesReversed:
    case Behaviour::SplitRulesMissingPart:
    case Behaviour::SplitRulesWrongId:
    case Behaviour::SplitRulesCompressed:
        return {infoReply()};
    case Behaviour::OldInfo:
        return {oldInfoReply(false)};
    case Behaviour::OldInfoWithMod:
        return {oldInfoReply(true)};
    case Behaviour::Both:
        // Two datagrams for one request, the old reply first.
        return {oldInfoReply(false), infoReply()};
    case Behaviour::Challenge:
        // Answered only when the appended number equals the latest challenge given; an older one
        // or none brings a new challenge, and the next request must carry that.
        if (challenged && !m_challenges.isEmpty() &&
            littleEndian32(QByteArrayView(request).last(4)) == m_challenges.last())
            return {infoReply()};
        return {challengeReply()};
    case Behaviour::EndlessChallenges:
        return {challengeReply()};
    case Behaviour::Silent:
        return {};
    case Behaviour::SecondTry:
        // m_infoRequests is counted before this runs, so the first request sees 1 and goes
        // unanswered, and every later one is answered.
        if (m_infoRequests < 2)
            return {};
        return {infoReply()};
    case Behaviour::Truncated: {
        const QByteArray whole = infoReply();
        return {whole.left(whole.size() / 2)};
    }
    case Behaviour::Garbage:
        return {QByteArray("This is no reply to anything.\n")};
    case Behaviour::SplitPacket: {
        QByteArray packet("\xFE\xFF\xFF\xFF", 4);
        addLittleEndian(packet, 0x1234, 4);
        // The first of two parts: the reply that is only begun here.
        addByte(packet, 2);
        addByte(packet, 0);
        addLittleEndian(packet, 1248, 2);
        return {packet + infoReply()};
    }
    case Behaviour::OldDetails:
    case Behaviour::OldInfoString:
    case Behaviour::OldBoth:
    case Behaviour::OldShort:
        break;
    }
    return {};
}

void TestStatusServer::readRequests() {
    // Drains every pending datagram, since one readyRead can stand for several.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const QByteArray request = datagram.data();
        // Recorded, and counted when it starts like an info request, before repliesTo runs, which
        // SecondTry's counts depend on.
        m_received.append(request);
        if (request.startsWith(kRequest))
            ++m_infoRequests;
        // Emitted before any reply is sent, so a connected slot sees the request while its answer
        // is still unsent.
        emit requestReceived(request);
        // m_otherSocket exists only after listen with OtherPort; otherwise replies leave from the
        // port that was asked.
        QUdpSocket *from = m_otherSocket ? m_otherSocket : m_socket;
        for (const QByteArray &reply : repliesTo(request))
            from->writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}
