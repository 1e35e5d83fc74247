// SPDX-License-Identifier: GPL-3.0-or-later
// The players and rules requests of both eras, and what the reader makes of
// the 'D' and 'E' replies (and of anything else) that come back. The
// packets are written here byte by byte from the protocol's public
// description, not with the code under test.

#include "net/status/detailspackets.h"
#include "net/status/replytext.h"
#include "net/status/statuspackets.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

// Checks how DetailsPackets builds the players and rules requests, with and without a challenge,
// and how parseReply turns any datagram into a DetailsReply that holds a kind, a fault, a
// challenge and either players or rules. Each expected packet is assembled with the local Packet
// builder, so the bytes under test never come from the code being tested. The data functions pair
// a packet with the fault and entries it should yield. The matching test functions run parseReply
// once per row and hold that any fault means kind Rejected with both lists empty. The metatype
// declarations let Kind and Fault serve as QTest data columns.
Q_DECLARE_METATYPE(DetailsReply::Kind)
Q_DECLARE_METATYPE(DetailsReply::Fault)

namespace {

using Kind = DetailsReply::Kind;
using Fault = DetailsReply::Fault;

// A datagram written field by field, integers little-endian.
class Packet {
public:
    // Appends the bytes spelled by the hex digits, so headers can be written as they appear in a
    // dump.
    Packet &hex(const char *digits) {
        m_bytes += QByteArray::fromHex(digits);
        return *this;
    }
    // Writes a zero-terminated string: the bytes as given, then one zero byte, the way every name
    // and value travels.
    Packet &text(QByteArrayView bytes) {
        m_bytes += bytes;
        m_bytes += '\0';
        return *this;
    }
    // The int is cut to its low byte, so u8(256) would write 00; callers stay within 0..255.
    Packet &u8(int value) { return little(quint32(value), 1); }
    // Low byte first: u16(256) writes 00 01, which the rules count row depends on.
    Packet &u16(int value) { return little(quint32(value), 2); }
    Packet &i32(qint32 value) { return little(quint32(value), 4); }
    // Writes the float's IEEE bit pattern unchanged, so NaN, infinity and exact values reach the
    // reader bit for bit.
    Packet &f32(float value) { return little(std::bit_cast<quint32>(value), 4); }
    // One player entry: index, name, score, seconds.
    Packet &player(int index, QByteArrayView name, qint32 score, float seconds) {
        return u8(index).text(name).i32(score).f32(seconds);
    }
    operator QByteArray() const { return m_bytes; }

private:
    // Emits the lowest `bytes` bytes of value, least significant first; 0x12345678 over four bytes
    // gives 78 56 34 12.
    Packet &little(quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            m_bytes += char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    QByteArray m_bytes;
};

// The players reply head: four FF bytes, the type byte, then a one-byte player count.
Packet playersHead(int count) {
    return Packet().hex("FFFFFFFF44").u8(count);
}

// The rules reply head differs from the players head by its count: two bytes, little-endian.
Packet rulesHead(int count) {
    return Packet().hex("FFFFFFFF45").u16(count);
}

PlayerEntry entry(int index, const QString &name, qint32 score, std::optional<qint64> seconds) {
    return {index, name, score, seconds};
}

// Gives rules named r0, r1, … with values "0", "1", …, so each rule is distinct and a count can be
// checked by content.
QList<RuleEntry> someRules(int count) {
    QList<RuleEntry> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("r%1").arg(i), QString::number(i)});
    return list;
}

// Announces exactly list.size() rules and sends them all; the Latin-1 conversion is exact here
// because every name and value used is ASCII.
Packet rulesPacket(const QList<RuleEntry> &list) {
    Packet packet = rulesHead(int(list.size()));
    for (const RuleEntry &rule : list)
        packet.text(rule.name.toLatin1()).text(rule.value.toLatin1());
    return packet;
}

} // namespace

class DetailsPacketsTest : public QObject {
    Q_OBJECT
private slots:
    void requestBytes();
    void players_data();
    void players();
    void rules_data();
    void rules();
    void otherPackets_data();
    void otherPackets();
    void everyCutIsRejected_data();
    void everyCutIsRejected();
};

// The plain requests end in four FF bytes where the challenged ones carry the challenge; the
// old-era requests are fixed strings with a trailing zero.
void DetailsPacketsTest::requestBytes() {
    QCOMPARE(DetailsPackets::playersRequest().toHex(' '), QByteArray("ff ff ff ff 55 ff ff ff ff"));
    QCOMPARE(DetailsPackets::rulesRequest().toHex(' '), QByteArray("ff ff ff ff 56 ff ff ff ff"));
    // The challenge goes back in the byte order it came in.
    QCOMPARE(DetailsPackets::playersRequest(0x12345678u).toHex(' '),
             QByteArray("ff ff ff ff 55 78 56 34 12"));
    QCOMPARE(DetailsPackets::rulesRequest(0x0DE7A115u).toHex(' '),
             QByteArray("ff ff ff ff 56 15 a1 e7 0d"));
    QCOMPARE(DetailsPackets::oldPlayersRequest().toHex(' '),
             QByteArray("ff ff ff ff 70 6c 61 79 65 72 73 00"));
    QCOMPARE(DetailsPackets::oldRulesRequest().toHex(' '),
             QByteArray("ff ff ff ff 72 75 6c 65 73 00"));
}

void DetailsPacketsTest::players_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QList<PlayerEntry>>("expected");

    // Seconds are truncated toward zero, not rounded: 754.5 gives 754 and 3725.25 gives 3725.
    // Negative scores come through as given.
    QTest::newRow("three, as the game's servers number them")
        << QByteArray(playersHead(3)
                          .player(1, "Gordon", 12, 754.5f)
                          .player(2, "Alyx", 30, 3725.25f)
                          .player(3, "[BOT] Barney", -2, 61.0f))
        << Fault::None
        << QList<PlayerEntry>{entry(1, QStringLiteral("Gordon"), 12, 754),
                              entry(2, QStringLiteral("Alyx"), 30, 3725),
                              entry(3, QStringLiteral("[BOT] Barney"), -2, 61)};
    QTest::newRow("nobody") << QByteArray(playersHead(0)) << Fault::None << QList<PlayerEntry>{};
    // An empty name is expected as a null QString, which QCOMPARE treats as equal to an empty one.
    // The 0.25 seconds truncate to 0.
    QTest::newRow("a player still connecting has no name")
        << QByteArray(playersHead(1).player(0, "", 0, 0.25f)) << Fault::None
        << QList<PlayerEntry>{entry(0, QString(), 0, 0)};
    QTest::newRow("scores at the ends of a long")
        << QByteArray(playersHead(2)
                          .player(1, "low", std::numeric_limits<qint32>::min(), 1)
                          .player(2, "high", std::numeric_limits<qint32>::max(), 2))
        << Fault::None
        << QList<PlayerEntry>{
               entry(1, QStringLiteral("low"), std::numeric_limits<qint32>::min(), 1),
               entry(2, QStringLiteral("high"), std::numeric_limits<qint32>::max(), 2)};
    // Only a finite, non-negative time below 2^31 is kept. 2147483648.0f is 2^31 exactly and is
    // dropped; 2147483520.0f is the largest float under 2^31 and survives as a whole number.
    QTest::newRow("times that are no times")
        << QByteArray(playersHead(5)
                          .player(1, "nan", 0, std::nanf(""))
                          .player(2, "inf", 0, std::numeric_limits<float>::infinity())
                          .player(3, "negative", 0, -5.0f)
                          .player(4, "past the limit", 0, 2147483648.0f)
                          .player(5, "just inside", 0, 2147483520.0f))
        << Fault::None
        << QList<PlayerEntry>{entry(1, QStringLiteral("nan"), 0, std::nullopt),
                              entry(2, QStringLiteral("inf"), 0, std::nullopt),
                              entry(3, QStringLiteral("negative"), 0, std::nullopt),
                              entry(4, QStringLiteral("past the limit"), 0, std::nullopt),
                              entry(5, QStringLiteral("just inside"), 0, 2147483520)};
    // Valid UTF-8 is kept as it is. Bytes that are not valid UTF-8 are read in the code page, so
    // 0x93 and 0x94 become curly quotes. Each control byte, DEL included, becomes one space, so CR
    // LF yields two spaces.
    QTest::newRow("names in UTF-8 and in the code page, controls made spaces")
        << QByteArray(playersHead(3)
                          .player(1, "Caf\xc3\xa9 \xe2\x98\x85", 1, 1)
                          .player(2, "\x93quoted\x94", 2, 2)
                          .player(3, "bell\x07tab\tline\r\nend\x7f", 3, 3))
        << Fault::None
        << QList<PlayerEntry>{entry(1, QString::fromUtf8("Caf\xc3\xa9 \xe2\x98\x85"), 1, 1),
                              entry(2, QString::fromUtf8("\xe2\x80\x9cquoted\xe2\x80\x9d"), 2, 2),
                              entry(3, QStringLiteral("bell tab line  end "), 3, 3)};
    // Names longer than ReplyText::kMaxLength are cut to exactly that many characters rather than
    // rejected.
    QTest::newRow("a name past the cap is cut")
        << QByteArray(playersHead(1).player(1, QByteArray(400, 'x'), 1, 1)) << Fault::None
        << QList<PlayerEntry>{entry(1, QString(ReplyText::kMaxLength, u'x'), 1, 1)};
    // Reading stops once the announced count is met, so trailing junk is neither a fault nor an
    // extra player.
    QTest::newRow("bytes after the last entry are not read")
        << QByteArray(playersHead(1).player(1, "Ship", 4, 9).i32(7).i32(1000)) << Fault::None
        << QList<PlayerEntry>{entry(1, QStringLiteral("Ship"), 4, 9)};
    // A short packet yields no players at all, not the one entry that did arrive.
    QTest::newRow("more announced than sent") << QByteArray(playersHead(2).player(1, "only", 1, 1))
                                              << Fault::CutShort << QList<PlayerEntry>{};
    QTest::newRow("255 announced, none sent")
        << QByteArray(playersHead(255)) << Fault::CutShort << QList<PlayerEntry>{};
    QTest::newRow("no count") << QByteArray(Packet().hex("FFFFFFFF44")) << Fault::CutShort
                              << QList<PlayerEntry>{};
    // A name that reaches the end of the packet with no terminator counts as cut short, not as a
    // name ending there.
    QTest::newRow("a name without its zero byte") << QByteArray(playersHead(1).u8(1).hex("414243"))
                                                  << Fault::CutShort << QList<PlayerEntry>{};
}

void DetailsPacketsTest::players() {
    QFETCH(QByteArray, packet);
    QFETCH(Fault, fault);
    QFETCH(QList<PlayerEntry>, expected);
    const DetailsReply reply = DetailsPackets::parseReply(packet);
    QCOMPARE(reply.fault, fault);
    // Every fault must come with kind Rejected. A clean parse of these packets must report
    // Players.
    QCOMPARE(reply.kind, fault == Fault::None ? Kind::Players : Kind::Rejected);
    QCOMPARE(reply.players.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(reply.players[i].index, expected[i].index);
        QCOMPARE(reply.players[i].name, expected[i].name);
        QCOMPARE(reply.players[i].score, expected[i].score);
        QCOMPARE(reply.players[i].secondsPlayed, expected[i].secondsPlayed);
    }
    // A players reply must never fill the rules list.
    QVERIFY(reply.rules.isEmpty());
}

void DetailsPacketsTest::rules_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QList<RuleEntry>>("expected");

    // Duplicates are kept in their order and an empty value stays an entry, so the reader neither
    // merges nor drops rules.
    const QList<RuleEntry> three{{QStringLiteral("mp_timelimit"), QStringLiteral("30")},
                                 {QStringLiteral("sv_password"), QString()},
                                 {QStringLiteral("mp_timelimit"), QStringLiteral("45")}};
    QTest::newRow("as sent, an empty value and a name twice")
        << QByteArray(rulesPacket(three)) << Fault::None << three;
    QTest::newRow("none") << QByteArray(rulesHead(0)) << Fault::None << QList<RuleEntry>{};
    // 256 is 00 01: a count read as one byte, or big-endian, reads none.
    QTest::newRow("the count is a little-endian short")
        << QByteArray(rulesPacket(someRules(256))) << Fault::None << someRules(256);
    // kMaxRules is accepted as a count, while one more is refused below even though every rule is
    // present.
    QTest::newRow("as many as allowed")
        << QByteArray(rulesPacket(someRules(DetailsPackets::kMaxRules))) << Fault::None
        << someRules(DetailsPackets::kMaxRules);
    QTest::newRow("one more than allowed, all sent")
        << QByteArray(rulesPacket(someRules(DetailsPackets::kMaxRules + 1))) << Fault::TooManyRules
        << QList<RuleEntry>{};
    // The refusal comes from the count alone: only one rule follows, yet the fault is TooManyRules
    // rather than CutShort, so the count is checked before any entry is read.
    QTest::newRow("65535 announced") << QByteArray(rulesHead(65535).text("a").text("b"))
                                     << Fault::TooManyRules << QList<RuleEntry>{};
    // As with player names, 0xE9 on its own is not UTF-8 and decodes through the code page to é.
    // CR LF turns into two spaces.
    QTest::newRow("controls made spaces, code page decoded")
        << QByteArray(rulesHead(1)
                          .text("sv_\x01name")
                          .text("caf\xe9\r\n"
                                "x"))
        << Fault::None
        << QList<RuleEntry>{{QStringLiteral("sv_ name"), QString::fromUtf8("caf\xc3\xa9  x")}};
    QTest::newRow("a value past the cap is cut")
        << QByteArray(rulesHead(1).text("motd").text(QByteArray(1000, 'm'))) << Fault::None
        << QList<RuleEntry>{{QStringLiteral("motd"), QString(ReplyText::kMaxLength, u'm')}};
    // The third string is past the single announced rule and is ignored.
    QTest::newRow("bytes after the last rule are not read")
        << QByteArray(rulesHead(1).text("a").text("b").text("c")) << Fault::None
        << QList<RuleEntry>{{QStringLiteral("a"), QStringLiteral("b")}};
    QTest::newRow("more announced than sent")
        << QByteArray(rulesHead(3).text("a").text("1").text("b").text("2")) << Fault::CutShort
        << QList<RuleEntry>{};
    // A rule is a name and a value together; a name with no value counts as cut short.
    QTest::newRow("a name without its value")
        << QByteArray(rulesHead(1).text("alone")) << Fault::CutShort << QList<RuleEntry>{};
    // The count needs two bytes and only one is present.
    QTest::newRow("half a count") << QByteArray(Packet().hex("FFFFFFFF4501")) << Fault::CutShort
                                  << QList<RuleEntry>{};
}

void DetailsPacketsTest::rules() {
    QFETCH(QByteArray, packet);
    QFETCH(Fault, fault);
    QFETCH(QList<RuleEntry>, expected);
    const DetailsReply reply = DetailsPackets::parseReply(packet);
    QCOMPARE(reply.fault, fault);
    QCOMPARE(reply.kind, fault == Fault::None ? Kind::Rules : Kind::Rejected);
    // Whole lists are compared at once, so order, duplicates and empty values must all match.
    QCOMPARE(reply.rules, expected);
    QVERIFY(reply.players.isEmpty());
}

void DetailsPacketsTest::otherPackets_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<quint32>("challenge");

    // The challenge reply carries its four-byte value little-endian after the header; it is
    // reported in challenge with no players or rules.
    QTest::newRow("challenge") << QByteArray::fromHex("FFFFFFFF4115A1E70D") << Kind::Challenge
                               << Fault::None << 0x0DE7A115u;
    // One byte short of the challenge gives CutShort, and challenge stays 0.
    QTest::newRow("challenge cut short")
        << QByteArray::fromHex("FFFFFFFF4115A1E7") << Kind::Rejected << Fault::CutShort << 0u;
    // A well-formed reply of another type is rejected by its type byte, not parsed as details.
    QTest::newRow("a status reply") << QByteArray(Packet().hex("FFFFFFFF49").u8(48).text("name"))
                                    << Kind::Rejected << Fault::UnknownType << 0u;
    // A packet whose header starts FE is refused as split, even though a full FF header follows
    // inside it.
    QTest::newRow("a part of a split reply") << QByteArray::fromHex("FEFFFFFF0100000002FFFFFFFF45")
                                             << Kind::Rejected << Fault::SplitPacket << 0u;
    // Four bytes, an empty packet and plain text all lack the full header and type byte, and share
    // the NoHeader fault.
    QTest::newRow("no type byte") << QByteArray::fromHex("FFFFFFFF") << Kind::Rejected
                                  << Fault::NoHeader << 0u;
    QTest::newRow("nothing") << QByteArray() << Kind::Rejected << Fault::NoHeader << 0u;
    QTest::newRow("text") << QByteArray("players\n") << Kind::Rejected << Fault::NoHeader << 0u;
}

void DetailsPacketsTest::otherPackets() {
    QFETCH(QByteArray, packet);
    QFETCH(Kind, kind);
    QFETCH(Fault, fault);
    QFETCH(quint32, challenge);
    const DetailsReply reply = DetailsPackets::parseReply(packet);
    QCOMPARE(reply.kind, kind);
    QCOMPARE(reply.fault, fault);
    // The challenge must stay 0 for everything except a whole challenge reply.
    QCOMPARE(reply.challenge, challenge);
    QVERIFY(reply.players.isEmpty() && reply.rules.isEmpty());
}

// A reply cut anywhere before its end gives nothing, never a shorter list.
void DetailsPacketsTest::everyCutIsRejected_data() {
    // Each row is one complete, valid reply; the test cuts it at every shorter length.
    QTest::addColumn<QByteArray>("whole");
    QTest::newRow("players") << QByteArray(
        playersHead(2).player(1, "Gordon", 12, 754.5f).player(2, "Alyx", -3, 9.0f));
    QTest::newRow("rules") << QByteArray(rulesPacket(someRules(3)));
}

void DetailsPacketsTest::everyCutIsRejected() {
    QFETCH(QByteArray, whole);
    // The uncut packet must parse first, so that a rejection at a cut is owed to the cut, not to a
    // bad packet.
    QVERIFY(DetailsPackets::parseReply(whole).kind != Kind::Rejected);
    // Every length from 0 up to one byte short is tried, so the header, the count and each field
    // boundary are all cut at least once.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const DetailsReply reply = DetailsPackets::parseReply(whole.left(length));
        QVERIFY2(reply.kind == Kind::Rejected && reply.players.isEmpty() && reply.rules.isEmpty(),
                 qPrintable(QStringLiteral("cut to %1 bytes").arg(length)));
    }
}

// Runs the tests without creating an application object, since parsing needs no event loop.
QTEST_APPLESS_MAIN(DetailsPacketsTest)
#include "tst_detailspackets.moc"
