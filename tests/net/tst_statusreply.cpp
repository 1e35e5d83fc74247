// SPDX-License-Identifier: GPL-3.0-or-later
// The requests as servers of every era expect them (A2S_INFO, "details" and
// "infostring"), and what the reader makes of every kind of datagram a
// server (or anyone else) may send back. The packets are built here byte by
// byte from the protocols' descriptions, not with the code under test.

#include "net/status/replytext.h"
#include "net/status/statuspackets.h"

#include <QTest>

// Tests two things: the exact bytes of each status request that StatusPackets builds, and what
// StatusPackets::parseReply makes of datagrams built by hand. Packet writes each datagram field by
// field. The helpers infoFields, oldInfoFields, exampleInfoFields and rejected give the
// StatusReply a packet should parse to. describe() turns a reply into text, one group of fields
// per line, and every data-driven slot compares that text. The rows cover the three info formats,
// challenges, split and foreign packets, truncation at every length, control characters in texts,
// and ReplyText::decode. Q_DECLARE_METATYPE lets StatusReply serve as a QTest data column.
Q_DECLARE_METATYPE(StatusReply)

namespace {

// A reply that tells what the server is running: the server answers.
bool isInfo(const StatusReply &reply) {
    using Kind = StatusReply::Kind;
    // These are the three kinds that carry what the server is running. A challenge or a rejection
    // gives false, which the cut and info-string tests rely on to tell an accepted reply from a
    // refused one.
    return reply.kind == Kind::Info || reply.kind == Kind::OldInfo ||
           reply.kind == Kind::InfoString;
}

// A datagram written field by field, integers little-endian.
class Packet {
public:
    // QByteArray::fromHex skips characters that are not hex digits, so the spaced dumps in
    // parse_data can be written as they are.
    Packet &hex(const char *digits) {
        m_bytes += QByteArray::fromHex(digits);
        return *this;
    }
    // Adds no terminator, so rows use it for texts that lack their zero byte and for junk after a
    // reply.
    Packet &raw(QByteArrayView bytes) {
        m_bytes += bytes;
        return *this;
    }
    // Every string field in these replies ends in a zero byte. So text("") writes that lone byte,
    // which is an empty string and not a missing one.
    Packet &text(QByteArrayView bytes) {
        m_bytes += bytes;
        m_bytes += '\0';
        return *this;
    }
    // All four keep only the low bytes of the value. For example, u16(27016), which is 0x6988,
    // writes 88 69.
    Packet &u8(int value) { return little(quint64(value), 1); }
    Packet &u16(int value) { return little(quint64(value), 2); }
    Packet &u32(quint32 value) { return little(value, 4); }
    Packet &u64(quint64 value) { return little(value, 8); }
    // Rows wrap a Packet in QByteArray(...) to turn the chain of calls into the bytes that the
    // test tables hold.
    operator QByteArray() const { return m_bytes; }

private:
    // Shifts instead of copying memory, so the order is least significant byte first on any host.
    // For example, u32(0x12345678) writes 78 56 34 12.
    Packet &little(quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            m_bytes += char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    // The datagram so far; it only grows, in call order.
    QByteArray m_bytes;
};

// The four FF bytes that open a reply carried in a single datagram, followed by the type byte.
// Every reply helper starts here.
Packet single(char type) {
    return Packet().hex("FFFFFFFF").raw(QByteArray(1, type));
}

// An 'I' reply up to and with the version, as a current GoldSrc server
// sends it for Counter-Strike.
Packet infoUpToVersion(QByteArrayView name = "Tallowmere test") {
    // The fields come in the order infoFields lists them: protocol, four texts, a 16-bit app id,
    // players, maximum, bots, type, environment, password and vac bytes, then the version. It
    // stops at the version's zero byte, with no extra-data flag.
    return single('I')
        .u8(48)
        .text(name)
        .text("de_dust2")
        .text("cstrike")
        .text("Counter-Strike")
        .u16(10)
        .u8(12)
        .u8(32)
        .u8(2)
        .u8('d')
        .u8('l')
        .u8(0)
        .u8(1)
        .text("1.1.2.7/Stdio");
}

// Fields not set here keep StatusReply's defaults. That is how rows say that an extra field or a
// mod field must stay absent. The name parameter lets the text rows vary only the name.
StatusReply infoFields(const QString &name = QStringLiteral("Tallowmere test")) {
    StatusReply reply;
    reply.kind = StatusReply::Kind::Info;
    reply.protocol = 48;
    reply.name = name;
    reply.map = QStringLiteral("de_dust2");
    reply.folder = QStringLiteral("cstrike");
    reply.game = QStringLiteral("Counter-Strike");
    reply.appId = 10;
    reply.players = 12;
    reply.maxPlayers = 32;
    reply.bots = 2;
    reply.serverType = 'd';
    reply.environment = 'l';
    reply.password = false;
    reply.vac = true;
    reply.version = QStringLiteral("1.1.2.7/Stdio");
    return reply;
}

// An 'm' reply up to the mod flag.
Packet oldInfoUpToModFlag(int modFlag) {
    // The address comes first, and protocol follows the player counts, unlike in an 'I' reply.
    // Callers append vac and bots, and a mod block before them when the flag is 1.
    return single('m')
        .text("192.168.1.5:27015")
        .text("Old School")
        .text("crossfire")
        .text("valve")
        .text("Half-Life")
        .u8(5)
        .u8(16)
        .u8(47)
        .u8('D')
        .u8('W')
        .u8(1)
        .u8(modFlag);
}

// Matches oldInfoUpToModFlag(0) followed by u8(1).u8(3). The password byte 1 gives true, the vac
// byte 1 gives true, and bots is 3.
StatusReply oldInfoFields() {
    StatusReply reply;
    reply.kind = StatusReply::Kind::OldInfo;
    reply.reportedAddress = QStringLiteral("192.168.1.5:27015");
    reply.name = QStringLiteral("Old School");
    reply.map = QStringLiteral("crossfire");
    reply.folder = QStringLiteral("valve");
    reply.game = QStringLiteral("Half-Life");
    reply.players = 5;
    reply.maxPlayers = 16;
    reply.protocol = 47;
    reply.serverType = 'D';
    reply.environment = 'W';
    reply.password = true;
    reply.vac = true;
    reply.bots = 3;
    return reply;
}

// Only the fault is set. For a parsed rejection to compare equal through describe, every other
// field it returns must keep its default, kind included.
StatusReply rejected(StatusReply::Fault fault) {
    StatusReply reply;
    reply.fault = fault;
    return reply;
}

// "none" keeps an unset extra field apart from one set to zero, such as a game id of 0.
template <typename T> QString optionalText(const std::optional<T> &value) {
    return value ? QString::number(*value) : QStringLiteral("none");
}

// FF FF FF FF "infostringresponse" 00, the info string and its zero byte.
Packet infoString(QByteArrayView info) {
    // text() gives the info string its own zero byte, after the one that ends the word.
    return Packet().hex("FFFFFFFF").text("infostringresponse").text(info);
}

// The info string of the example in the public description of the old
// protocol, and what it says.
const QByteArray kExampleInfo =
    "\\protocol\\46\\address\\1.2.3.4:27015\\players\\3\\lan\\0\\max\\16"
    "\\description\\Half-Life\\hostname\\My server\\map\\crossfire\\dedicated\\1"
    "\\password\\0\\proxytarget\\0\\os\\w\\gamedir\\valve\\secure\\0";

// What kExampleInfo reads as. Key dedicated 1 gives serverType 'd', os w gives environment 'w',
// secure 0 gives vac false, description fills game and gamedir fills folder. The lan and
// proxytarget keys have no field, and bots, absent, keeps its default.
StatusReply exampleInfoFields() {
    StatusReply reply;
    reply.kind = StatusReply::Kind::InfoString;
    reply.protocol = 46;
    reply.reportedAddress = QStringLiteral("1.2.3.4:27015");
    reply.players = 3;
    reply.maxPlayers = 16;
    reply.game = QStringLiteral("Half-Life");
    reply.name = QStringLiteral("My server");
    reply.map = QStringLiteral("crossfire");
    reply.serverType = 'd';
    reply.password = false;
    reply.environment = 'w';
    reply.folder = QStringLiteral("valve");
    reply.vac = false;
    return reply;
}

// Every field, one a line, so that a failure shows which one differs.
QString describe(const StatusReply &r) {
    QStringList lines;
    // The challenge is zero-padded to eight hex digits, so 0x0df0ad8b prints as 0df0ad8b.
    lines << QStringLiteral("kind %1 fault %2 challenge %3")
                 .arg(int(r.kind))
                 .arg(int(r.fault))
                 .arg(r.challenge, 8, 16, QLatin1Char('0'));
    // Quotes make empty texts and trailing spaces visible in a failure message.
    lines << QStringLiteral("name '%1'").arg(r.name) << QStringLiteral("map '%1'").arg(r.map)
          << QStringLiteral("folder '%1'").arg(r.folder) << QStringLiteral("game '%1'").arg(r.game)
          << QStringLiteral("version '%1'").arg(r.version)
          << QStringLiteral("address '%1'").arg(r.reportedAddress);
    lines << QStringLiteral("players %1/%2 bots %3 protocol %4 app %5")
                 .arg(r.players)
                 .arg(r.maxPlayers)
                 .arg(r.bots)
                 .arg(r.protocol)
                 .arg(r.appId);
    // Type and environment print as numbers, so a zero or control byte shows. An empty vac prints
    // "unknown", apart from 0.
    lines << QStringLiteral("type %1 environment %2 password %3 vac %4")
                 .arg(int(r.serverType))
                 .arg(int(r.environment))
                 .arg(r.password)
                 .arg(r.vac ? QString::number(*r.vac) : QStringLiteral("unknown"));
    // The two-string arg fills %2 and %3 at once. Each later single arg takes the lowest
    // placeholder still left.
    lines << QStringLiteral("mod %1 '%2' '%3' %4 %5 %6 %7")
                 .arg(r.isMod)
                 .arg(r.modLink, r.modDownload)
                 .arg(r.modVersion)
                 .arg(r.modSize)
                 .arg(r.modServerOnly)
                 .arg(r.modOwnDll);
    // The multi-argument arg substitutes all six in one pass. A '%' inside sourceTvName or
    // keywords is therefore never mistaken for a placeholder.
    lines << QStringLiteral("extra port %1 steam %2 tv %3 '%4' keywords '%5' game %6")
                 .arg(optionalText(r.gamePort), optionalText(r.steamId),
                      optionalText(r.sourceTvPort), r.sourceTvName, r.keywords,
                      optionalText(r.gameId));
    // One string, so a single QCOMPARE checks every field and prints both replies whole when they
    // differ.
    return lines.join(u'\n');
}

} // namespace

// Each X_data slot fills a table of rows, and QTest runs X once per row with QFETCH reading that
// row's columns.
class StatusReplyTest : public QObject {
    Q_OBJECT
private slots:
    void requestBytes();
    void requestCarriesTheChallengeAsSent();
    void parse_data();
    void parse();
    void parseInfoString_data();
    void parseInfoString();
    void everyCutBeforeTheVersionEndIsRejected_data();
    void everyCutBeforeTheVersionEndIsRejected();
    void noTextHoldsAControlCharacter_data();
    void noTextHoldsAControlCharacter();
    void decodeText_data();
    void decodeText();
};

// The plain request is 25 bytes: the four FF bytes, a word and its zero byte. The challenge form
// adds the four bytes 78 56 34 12, which is 0x12345678 little-endian, for 29 bytes.
void StatusReplyTest::requestBytes() {
    QCOMPARE(StatusPackets::infoRequest().toHex(' '),
             QByteArray("ff ff ff ff 54 53 6f 75 72 63 65 20 45 6e 67 69 6e 65 20 51 75 65 "
                        "72 79 00"));
    QCOMPARE(StatusPackets::infoRequest(0x12345678u).toHex(' '),
             QByteArray("ff ff ff ff 54 53 6f 75 72 63 65 20 45 6e 67 69 6e 65 20 51 75 65 "
                        "72 79 00 78 56 34 12"));
    // The other two requests are the header, a word and its zero byte, with no challenge field.
    QCOMPARE(StatusPackets::detailsRequest().toHex(' '),
             QByteArray("ff ff ff ff 64 65 74 61 69 6c 73 00"));
    QCOMPARE(StatusPackets::infoStringRequest().toHex(' '),
             QByteArray("ff ff ff ff 69 6e 66 6f 73 74 72 69 6e 67 00"));
}

// The server checks the four bytes it sent, so they must go back unchanged,
// whatever the byte order of this machine.
void StatusReplyTest::requestCarriesTheChallengeAsSent() {
    // Four bytes of no particular order. If the request wrote reply.challenge in host order rather
    // than back in the received order, this check would fail on one of the two byte orders.
    const QByteArray challenge = QByteArray::fromHex("8badf00d");
    // An 'A' reply carries the challenge right after the type byte.
    const StatusReply reply = StatusPackets::parseReply(QByteArray(single('A').raw(challenge)));
    QCOMPARE(int(reply.kind), int(StatusReply::Kind::Challenge));
    const QByteArray request = StatusPackets::infoRequest(reply.challenge);
    // The 25 bytes of the plain request plus the 4 challenge bytes.
    QCOMPARE(request.size(), 29);
    QCOMPARE(request.right(4).toHex(), challenge.toHex());
}

// Every row states the whole reply it expects, so each one checks both the fields read and the
// fields left untouched.
void StatusReplyTest::parse_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<StatusReply>("expected");
    using Fault = StatusReply::Fault;

    // The example reply from the public description of the Source query.
    {
        StatusReply r;
        r.kind = StatusReply::Kind::Info;
        r.protocol = 2;
        r.name = QStringLiteral("game2xs.com Counter-Strike Source #1");
        r.map = QStringLiteral("de_dust");
        r.folder = QStringLiteral("cstrike");
        r.game = QStringLiteral("Counter-Strike");
        r.players = 11;
        r.maxPlayers = 40;
        r.bots = 0;
        r.serverType = 'd';
        r.environment = 'l';
        r.vac = false;
        r.version = QStringLiteral("1.1.0.16");
        // The expected reply sets no appId and no extra field, so the packet's bytes for them must
        // parse to the defaults.
        QTest::newRow("I: published example")
            << QByteArray(Packet().hex("FF FF FF FF 49 02 67 61 6D 65 32 78 73 2E 63 6F"
                                       "6D 20 43 6F 75 6E 74 65 72 2D 53 74 72 69 6B 65"
                                       "20 53 6F 75 72 63 65 20 23 31 00 64 65 5F 64 75"
                                       "73 74 00 63 73 74 72 69 6B 65 00 43 6F 75 6E 74"
                                       "65 72 2D 53 74 72 69 6B 65 00 00 00 0B 28 00 64"
                                       "6C 00 00 31 2e 31 2e 30 2e 31 36 00"))
            << r;
    }
    // A reply that ends at the version's zero byte is whole, and every optional extra field stays
    // none.
    QTest::newRow("I: no extra-data byte") << QByteArray(infoUpToVersion()) << infoFields();
    // A flag byte of 0 announces no extra field, so nothing more is read.
    QTest::newRow("I: extra-data flag with nothing set")
        << QByteArray(infoUpToVersion().u8(0)) << infoFields();
    {
        StatusReply r = infoFields();
        r.gamePort = 27016;
        r.steamId = 90071992547409920ull;
        r.sourceTvPort = 27020;
        r.sourceTvName = QStringLiteral("TV");
        r.keywords = QStringLiteral("secure,hltv");
        r.gameId = 10;
        // 0xF1 is 0x80|0x40|0x20|0x10|0x01, every flag bit these rows use. The announced fields
        // then follow in the order written here.
        QTest::newRow("I: every extra field") << QByteArray(infoUpToVersion()
                                                                .u8(0xF1)
                                                                .u16(27016)
                                                                .u64(90071992547409920ull)
                                                                .u16(27020)
                                                                .text("TV")
                                                                .text("secure,hltv")
                                                                .u64(10))
                                              << r;
    }
    {
        StatusReply r = infoFields();
        r.gamePort = 27015;
        r.keywords = QStringLiteral("a");
        // 0xA0 is 0x80|0x20, so only the port and the keywords follow. This shows 0x80 selects the
        // port and 0x20 the keywords.
        QTest::newRow("I: port and keywords")
            << QByteArray(infoUpToVersion().u8(0xA0).u16(27015).text("a")) << r;
    }
    // The keywords text lacks its zero byte. All the extras are dropped, the port included
    // although its two bytes were whole, but the reply up to the version still counts.
    QTest::newRow("I: extra fields cut short are dropped, the rest stays")
        << QByteArray(infoUpToVersion().u8(0xA0).u16(27015).raw("no end")) << infoFields();
    // 0x01 announces an eight-byte game id, but only seven bytes follow, so gameId stays none.
    QTest::newRow("I: flag announces a game id that is not there")
        << QByteArray(infoUpToVersion().u8(0x01).raw("1234567")) << infoFields();
    {
        StatusReply r = infoFields();
        r.appId = 2400;
        // With app id 2400, three more bytes (1, 3, 180) sit between the vac byte and the version
        // and are skipped. They have no field, so only appId differs from infoFields.
        QTest::newRow("I: The Ship's three bytes before the version")
            << QByteArray(single('I')
                              .u8(48)
                              .text("Tallowmere test")
                              .text("de_dust2")
                              .text("cstrike")
                              .text("Counter-Strike")
                              .u16(2400)
                              .u8(12)
                              .u8(32)
                              .u8(2)
                              .u8('d')
                              .u8('l')
                              .u8(0)
                              .u8(1)
                              .u8(1)
                              .u8(3)
                              .u8(180)
                              .text("1.1.2.7/Stdio"))
            << r;
    }
    {
        StatusReply r = infoFields();
        r.password = true;
        r.vac = true;
        // A password byte of 2 and a vac byte of 255 both read as true, because the parser tests
        // for non-zero and not for 1.
        QTest::newRow("I: any non-zero flag byte counts") << QByteArray(single('I')
                                                                            .u8(48)
                                                                            .text("Tallowmere test")
                                                                            .text("de_dust2")
                                                                            .text("cstrike")
                                                                            .text("Counter-Strike")
                                                                            .u16(10)
                                                                            .u8(12)
                                                                            .u8(32)
                                                                            .u8(2)
                                                                            .u8('d')
                                                                            .u8('l')
                                                                            .u8(2)
                                                                            .u8(255)
                                                                            .text("1.1.2.7/Stdio"))
                                                          << r;
    }
    // Valid UTF-8, a four-byte sequence included, is taken as it stands.
    QTest::newRow("I: UTF-8 name")
        << QByteArray(infoUpToVersion("Caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8e\xae"))
        << infoFields(QString::fromUtf8("Caf\xc3\xa9 \xe2\x98\x85 \xf0\x9f\x8e\xae"));
    // The code page keeps its five unassigned bytes as the C1 controls of
    // the same value, and a control is no part of a name to show.
    QTest::newRow("I: code-page name, unassigned bytes are controls")
        << QByteArray(infoUpToVersion("\x80 \x81\x8d\x8f\x90\x9d Caf\xe9"))
        << infoFields(QString::fromUtf8("\xe2\x82\xac       Caf\xc3\xa9"));
    // C0 AF is an overlong form and not valid UTF-8. The whole text therefore falls back to the
    // code page, which turns each of those two bytes into one character.
    QTest::newRow("I: overlong UTF-8 is code page")
        << QByteArray(infoUpToVersion("a\xc0\xaf"))
        << infoFields(QString::fromUtf8("a\xc3\x80\xc2\xaf"));
    // An oversized text is cut to ReplyText::kMaxLength characters instead of rejecting the reply.
    QTest::newRow("I: long name cut") << QByteArray(infoUpToVersion(QByteArray(5000, 'x')))
                                      << infoFields(QString(ReplyText::kMaxLength, u'x'));
    // The version is the last required field. Without its zero byte the reply is cut short, not
    // whole.
    QTest::newRow("I: cut short in the version")
        << QByteArray(infoUpToVersion()).chopped(1) << rejected(Fault::CutShort);
    // The header and type are present, so this is CutShort rather than NoHeader.
    QTest::newRow("I: nothing after the type")
        << QByteArray(single('I')) << rejected(Fault::CutShort);

    // Mod flag 0, then vac 1 and bots 3.
    QTest::newRow("m: without the mod block")
        << QByteArray(oldInfoUpToModFlag(0).u8(1).u8(3)) << oldInfoFields();
    {
        StatusReply r = oldInfoFields();
        r.isMod = true;
        r.modLink = QStringLiteral("http://mod.example/");
        r.modDownload = QStringLiteral("http://mod.example/get");
        r.modVersion = 3;
        r.modSize = 184320;
        r.modServerOnly = false;
        r.modOwnDll = true;
        // The block as parsed: two texts, a byte the reply keeps no field for, a 32-bit version
        // and size, then server-only 0 and own-dll 1. The vac and bots bytes follow.
        QTest::newRow("m: with the mod block") << QByteArray(oldInfoUpToModFlag(1)
                                                                 .text("http://mod.example/")
                                                                 .text("http://mod.example/get")
                                                                 .u8(0)
                                                                 .u32(3)
                                                                 .u32(184320)
                                                                 .u8(0)
                                                                 .u8(1)
                                                                 .u8(1)
                                                                 .u8(3))
                                               << r;
    }
    {
        StatusReply r = oldInfoFields();
        r.vac = false;
        r.bots = 0;
        // A vac byte of 0 gives false, not unknown. Bots 0 matches the byte written.
        QTest::newRow("m: VAC off, no bots") << QByteArray(oldInfoUpToModFlag(0).u8(0).u8(0)) << r;
    }
    // Only a flag of exactly 1 brings a mod block. With 2, isMod stays false and vac and bots
    // follow at once.
    QTest::newRow("m: a mod flag other than 1 has no block")
        << QByteArray(oldInfoUpToModFlag(2).u8(1).u8(3)) << oldInfoFields();
    // A mod block that stops inside its fields rejects the whole reply, unlike the 'I' extras,
    // which are dropped.
    QTest::newRow("m: mod block cut short")
        << QByteArray(oldInfoUpToModFlag(1).text("http://mod.example/").u8(0).u32(3))
        << rejected(Fault::CutShort);
    // Vac and bots come as a pair. Ending after both, or before both, is whole, but ending between
    // them is not.
    QTest::newRow("m: VAC without bots")
        << QByteArray(oldInfoUpToModFlag(0).u8(1)) << rejected(Fault::CutShort);
    {
        // As servers of the first years send it: over after the mod fields.
        StatusReply r = oldInfoFields();
        // Reset makes vac unknown. Bots keeps the default 0, and protocol 46 matches the byte
        // written below.
        r.vac.reset();
        r.bots = 0;
        r.protocol = 46;
        QTest::newRow("m: ends after the mod flag, VAC unknown")
            << QByteArray(single('m')
                              .text("192.168.1.5:27015")
                              .text("Old School")
                              .text("crossfire")
                              .text("valve")
                              .text("Half-Life")
                              .u8(5)
                              .u8(16)
                              .u8(46)
                              .u8('D')
                              .u8('W')
                              .u8(1)
                              .u8(0))
            << r;
        // The same r is reused: protocol goes back to 47 to match oldInfoUpToModFlag, and the mod
        // fields are filled for the next row.
        r.protocol = 47;
        r.isMod = true;
        r.modLink = QStringLiteral("http://mod.example/");
        r.modDownload = QString();
        r.modVersion = 1;
        r.modSize = 2;
        r.modServerOnly = true;
        r.modOwnDll = false;
        // Ends right after the own-dll byte. An empty download text reads as an empty string, and
        // vac stays unknown.
        QTest::newRow("m: ends after the mod block, VAC unknown")
            << QByteArray(oldInfoUpToModFlag(1)
                              .text("http://mod.example/")
                              .text("")
                              .u8(0)
                              .u32(1)
                              .u32(2)
                              .u8(1)
                              .u8(0))
            << r;
    }
    // A text that runs to the end without its zero byte is CutShort.
    QTest::newRow("m: a text without its zero byte")
        << QByteArray(single('m').text("1.2.3.4:27015").raw("Old School"))
        << rejected(Fault::CutShort);

    {
        // The bytes 8b ad f0 0d read little-endian give 0x0df0ad8b.
        StatusReply r;
        r.kind = StatusReply::Kind::Challenge;
        r.challenge = 0x0df0ad8b;
        QTest::newRow("A: challenge") << QByteArray(single('A').hex("8badf00d")) << r;
        // Bytes after the four challenge bytes are ignored.
        QTest::newRow("A: bytes after the challenge")
            << QByteArray(single('A').hex("8badf00d00")) << r;
    }
    // Three bytes are one short of a challenge.
    QTest::newRow("A: three bytes")
        << QByteArray(single('A').hex("8badf0")) << rejected(Fault::CutShort);

    // FE FF FF FF marks one piece of a split reply. It is refused as SplitPacket whatever follows,
    // even a whole 'I' reply.
    QTest::newRow("split-packet header")
        << QByteArray(Packet().hex("FEFFFFFF").u32(7).u8(0x21).raw(QByteArray(infoUpToVersion())))
        << rejected(Fault::SplitPacket);
    QTest::newRow("split-packet header alone")
        << QByteArray(Packet().hex("FEFFFFFF")) << rejected(Fault::SplitPacket);
    // Fewer than the header's bytes cannot be any reply.
    QTest::newRow("empty") << QByteArray() << rejected(Fault::NoHeader);
    QTest::newRow("header without a type")
        << QByteArray(Packet().hex("FFFFFFFF")) << rejected(Fault::NoHeader);
    // Plain text lacks the four FF bytes.
    QTest::newRow("text") << QByteArray("hello, world") << rejected(Fault::NoHeader);
    // Three FF bytes before the 'I' do not make a header.
    QTest::newRow("three FF bytes and an I")
        << QByteArray(Packet().hex("FFFFFF49")) << rejected(Fault::NoHeader);
    // The header is right, but the type byte of our own request is not a reply type.
    QTest::newRow("our own request echoed")
        << StatusPackets::infoRequest() << rejected(Fault::UnknownType);
    // A 'D' reply is well formed but is not one of the types parseReply reads.
    QTest::newRow("players reply") << QByteArray(single('D').u8(0)) << rejected(Fault::UnknownType);
    // A whole 'I' body behind a lower-case 'i': the type byte is matched by case.
    QTest::newRow("lower-case i") << QByteArray(
                                         single('i').raw(QByteArray(infoUpToVersion()).mid(5)))
                                  << rejected(Fault::UnknownType);
}

// Compares describe text so a failure prints both replies field by field.
void StatusReplyTest::parse() {
    QFETCH(QByteArray, packet);
    QFETCH(StatusReply, expected);
    QCOMPARE(describe(StatusPackets::parseReply(packet)), describe(expected));
}

void StatusReplyTest::parseInfoString_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<StatusReply>("expected");
    using Fault = StatusReply::Fault;
    using Kind = StatusReply::Kind;

    // The example string, word, and both zero bytes.
    QTest::newRow("published example")
        << QByteArray(infoString(kExampleInfo)) << exampleInfoFields();
    // Anything after the info string's zero byte is ignored, a stray FF and backslash included.
    QTest::newRow("bytes after the final zero")
        << QByteArray(infoString(kExampleInfo).raw("\xff\\junk")) << exampleInfoFields();
    {
        // Another order, no leading backslash, and keys of later versions.
        StatusReply r = exampleInfoFields();
        r.bots = 2;
        // Keys are found in any order, and the leading backslash is optional. The bots key fills
        // bots. mod, modversion, svonly and cldll have no field here, so isMod stays false.
        QTest::newRow("keys in another order, later keys")
            << QByteArray(infoString("gamedir\\valve\\mod\\1\\hostname\\My server\\bots\\2"
                                     "\\secure\\0\\os\\w\\map\\crossfire\\max\\16\\players\\3"
                                     "\\modversion\\1\\svonly\\0\\cldll\\1\\password\\0"
                                     "\\dedicated\\1\\description\\Half-Life\\protocol\\46"
                                     "\\address\\1.2.3.4:27015"))
            << r;
    }
    {
        // A server that says only its name is still answering; what it does
        // not say stays unknown.
        StatusReply r;
        // Fields the string does not name keep their defaults. The kind is InfoString all the
        // same.
        r.kind = Kind::InfoString;
        r.name = QStringLiteral("Bare");
        QTest::newRow("only a hostname") << QByteArray(infoString("\\hostname\\Bare")) << r;
        r.name.clear();
        // An empty info string still counts as an answer.
        QTest::newRow("empty info string") << QByteArray(infoString("")) << r;
        // A lone backslash gives no key at all.
        QTest::newRow("a lone backslash") << QByteArray(infoString("\\")) << r;
        r.name = QStringLiteral("Bare");
        // A key left without a value is dropped, so map stays empty.
        QTest::newRow("key without a value dropped")
            << QByteArray(infoString("\\hostname\\Bare\\map")) << r;
        QTest::newRow("backslash at the very end")
            << QByteArray(infoString("\\hostname\\Bare\\")) << r;
        // After the first hostname, a second one does not overwrite it.
        QTest::newRow("a doubled key: the first counts")
            << QByteArray(infoString("\\hostname\\Bare\\hostname\\Other")) << r;
        // Keys are matched by case, so HOSTNAME fills nothing.
        QTest::newRow("keys differ in case")
            << QByteArray(infoString("\\HOSTNAME\\Other\\hostname\\Bare")) << r;
        // An empty key with an empty value is skipped, and map with an empty value leaves map
        // empty.
        QTest::newRow("empty keys and values")
            << QByteArray(infoString("\\\\\\hostname\\Bare\\map\\")) << r;
    }
    {
        // Numbers that are not: the field stays unknown, the rest is read.
        StatusReply r;
        r.kind = Kind::InfoString;
        r.name = QStringLiteral("Odd");
        // Only max parses. Words, a minus sign, an empty value, "yes", "x" and a leading space all
        // leave their fields at the default.
        r.maxPlayers = 16;
        QTest::newRow("numbers that are not numbers")
            << QByteArray(infoString("\\players\\three\\protocol\\-46\\max\\16\\bots\\"
                                     "\\secure\\yes\\password\\x\\dedicated\\ 1\\hostname\\Odd"))
            << r;
        // 256 and 1000 do not fit a byte, so players and protocol stay default. "016" still reads
        // as 16.
        QTest::newRow("numbers past a byte")
            << QByteArray(infoString("\\players\\256\\protocol\\1000\\max\\016\\hostname\\Odd"))
            << r;
        // os "wl" is two letters and is not taken. Since the first of a doubled key counts, the
        // later os\l is ignored too, and environment stays 0.
        r.environment = 0;
        QTest::newRow("an os that is no letter")
            << QByteArray(infoString("\\os\\wl\\max\\16\\hostname\\Odd\\os\\l")) << r;
    }
    {
        StatusReply r;
        r.kind = Kind::InfoString;
        // Values are capped at kMaxLength and decoded like any other text, so the code-page byte
        // E9 becomes é.
        r.name = QString(ReplyText::kMaxLength, u'x');
        r.map = QString::fromUtf8("Caf\xc3\xa9");
        QTest::newRow("values capped and decoded as every text")
            << QByteArray(infoString("\\hostname\\" + QByteArray(5000, 'x') + "\\map\\Caf\xe9"))
            << r;
    }
    {
        // kMaxInfoKeys - 1 pairs, k0\v, k1\v and so on. With hostname that makes exactly
        // kMaxInfoKeys pairs.
        QByteArray info;
        for (int i = 0; i < StatusPackets::kMaxInfoKeys - 1; ++i)
            info += "\\k" + QByteArray::number(i) + "\\v";
        StatusReply r;
        r.kind = Kind::InfoString;
        r.name = QStringLiteral("Many");
        QTest::newRow("as many keys as allowed")
            << QByteArray(infoString(info + "\\hostname\\Many")) << r;
        // One more pair than allowed rejects the whole string, not just the extra keys. hostname
        // is never reached.
        QTest::newRow("one key too many") << QByteArray(infoString(info + "\\a\\b\\hostname\\Many"))
                                          << rejected(Fault::TooManyKeys);
    }
    // The info string runs to the end without its zero byte.
    QTest::newRow("no final zero byte")
        << QByteArray(Packet().hex("FFFFFFFF").text("infostringresponse").raw(kExampleInfo))
        << rejected(Fault::CutShort);
    // The word's zero byte is there but nothing follows. Unlike the empty info string, even the
    // string's own zero byte is missing.
    QTest::newRow("nothing after the word")
        << QByteArray(Packet().hex("FFFFFFFF").text("infostringresponse"))
        << rejected(Fault::CutShort);
    // A prefix of the word counts as a cut reply, not a foreign one.
    QTest::newRow("the word cut short")
        << QByteArray(Packet().hex("FFFFFFFF").raw("infostringresp")) << rejected(Fault::CutShort);
    // The word is matched whole: a longer word is a different type.
    QTest::newRow("another word")
        << QByteArray(Packet().hex("FFFFFFFF").text("infostringresponses").text(kExampleInfo))
        << rejected(Fault::UnknownType);
    // Echoed requests start with the header too but carry a request word, not the reply word.
    QTest::newRow("our own request echoed")
        << StatusPackets::infoStringRequest() << rejected(Fault::UnknownType);
    QTest::newRow("details request echoed")
        << StatusPackets::detailsRequest() << rejected(Fault::UnknownType);
    // This format starts with the header too but is not a reply this parser reads.
    QTest::newRow("a Quake-style print reply")
        << QByteArray(Packet().hex("FFFFFFFF").raw("print\n").text(kExampleInfo))
        << rejected(Fault::UnknownType);
}

// Also checks that isInfo holds exactly for rows that expect an info-string reply, so a rejection
// never counts as info.
void StatusReplyTest::parseInfoString() {
    QFETCH(QByteArray, packet);
    QFETCH(StatusReply, expected);
    const StatusReply reply = StatusPackets::parseReply(packet);
    QCOMPARE(describe(reply), describe(expected));
    QCOMPARE(isInfo(reply), expected.kind == StatusReply::Kind::InfoString);
}

// Whatever the field a packet ends in, a reply without its last field is
// rejected; from its zero byte on it is whole. An 'm' reply is whole at two
// lengths: after the mod fields, as the first servers end it, and after
// VAC and bots.
void StatusReplyTest::everyCutBeforeTheVersionEndIsRejected_data() {
    QTest::addColumn<QByteArray>("whole");
    // The shorter lengths at which the reply is whole too.
    QTest::addColumn<QList<qsizetype>>("alsoWhole");
    // Ends with vac 1 and bots 3. Cut by those two bytes, it ends after the mod flag and is still
    // whole.
    const QByteArray m = oldInfoUpToModFlag(0).u8(1).u8(3);
    // Cut by its last two bytes, this ends after the own-dll byte, the other whole form.
    const QByteArray mod =
        oldInfoUpToModFlag(1).text("l").text("d").u8(0).u32(1).u32(2).u8(0).u8(0).u8(1).u8(3);
    // An 'I' reply has no shorter whole form, since its extra data is optional only after the
    // version. The info string has none either.
    QTest::newRow("I") << QByteArray(infoUpToVersion()) << QList<qsizetype>{};
    QTest::newRow("m") << m << QList<qsizetype>{m.size() - 2};
    QTest::newRow("m with mod") << mod << QList<qsizetype>{mod.size() - 2};
    QTest::newRow("info string") << QByteArray(infoString(kExampleInfo)) << QList<qsizetype>{};
}

// Tries every prefix from 0 bytes up to one short of whole. Each must come back Rejected, except
// the listed lengths, which must parse as info.
void StatusReplyTest::everyCutBeforeTheVersionEndIsRejected() {
    QFETCH(QByteArray, whole);
    QFETCH(QList<qsizetype>, alsoWhole);
    // The whole packet must pass first, so a failing cut points to truncation handling and not to
    // a bad packet.
    QVERIFY(isInfo(StatusPackets::parseReply(whole)));
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const StatusReply reply = StatusPackets::parseReply(whole.left(length));
        if (alsoWhole.contains(length)) {
            QVERIFY2(isInfo(reply), qPrintable(QStringLiteral("cut to %1 bytes").arg(length)));
            continue;
        }
        QVERIFY2(!isInfo(reply) && reply.kind == StatusReply::Kind::Rejected,
                 qPrintable(QStringLiteral("cut to %1 bytes").arg(length)));
    }
}

// Every kind of reply, with every C0 control, DEL, a C1 control in UTF-8
// and in the code page, and the line separators in each of its texts:
// each becomes one space, so no text breaks a cell or a copied row.
void StatusReplyTest::noTextHoldsAControlCharacter_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<QStringList>("texts");

    // Bell, escape, tab, CR and LF each become one space. So "\r\n" gives two spaces, and "[31m"
    // stays once its escape is gone.
    const QByteArray name = "Bell\x07"
                            "and\x1b[31mescape\ttab\r\nend";
    const QString nameShown = QStringLiteral("Bell and [31mescape tab  end");
    // 0x01 and DEL each become one space; the trailing DEL leaves a trailing space.
    const QByteArray map = "de_\x01"
                           "dust\x7f";
    const QString mapShown = QStringLiteral("de_ dust ");
    // U+0085, U+2028 and U+2029 written as UTF-8. Each becomes a space, while é stays.
    const QByteArray utf8 = "a\xc2\x85"
                            "b\xe2\x80\xa8"
                            "c\xe2\x80\xa9"
                            "d\xc3\xa9";
    const QString utf8Shown = QString::fromUtf8("a b c d\xc3\xa9");
    // Not valid UTF-8, so the code page applies. 81 and 9D are unassigned and become controls,
    // then spaces, while E9 is é.
    const QByteArray codePage = "x\x81y\x9d\xe9";
    const QString codePageShown = QString::fromUtf8("x y \xc3\xa9");

    // Bytes 0x01 to 0x1F and DEL: 32 bytes and 32 spaces. Zero is left out because it would end
    // the text.
    QByteArray controls;
    QString spaces;
    for (int c = 1; c < 0x20; ++c) {
        controls += char(c);
        spaces += u' ';
    }
    controls += "\x7f";
    spaces += u' ';

    // The five texts land in name, map, folder, game and version.
    QTest::newRow("I") << QByteArray(single('I')
                                         .u8(48)
                                         .text(name)
                                         .text(map)
                                         .text(utf8)
                                         .text(codePage)
                                         .u16(70)
                                         .u8(1)
                                         .u8(2)
                                         .u8(0)
                                         .u8('d')
                                         .u8('l')
                                         .u8(0)
                                         .u8(1)
                                         .text(controls))
                       << QStringList{nameShown, mapShown, utf8Shown, codePageShown, spaces};
    // The control bytes go in the address, the first text. Vac and bots are 0 0.
    QTest::newRow("m") << QByteArray(single('m')
                                         .text(controls)
                                         .text(name)
                                         .text(map)
                                         .text(utf8)
                                         .text(codePage)
                                         .u8(1)
                                         .u8(2)
                                         .u8(46)
                                         .u8('D')
                                         .u8('W')
                                         .u8(0)
                                         .u8(0))
                       << QStringList{nameShown, mapShown, utf8Shown, codePageShown, spaces};
    // hostname, map, gamedir, description and address fill the five fields. No control byte is a
    // backslash, so none splits a value.
    QTest::newRow("info string") << QByteArray(infoString("\\hostname\\" + name + "\\map\\" + map +
                                                          "\\gamedir\\" + utf8 + "\\description\\" +
                                                          codePage + "\\address\\" + controls))
                                 << QStringList{nameShown, mapShown, utf8Shown, codePageShown,
                                                spaces};
}

void StatusReplyTest::noTextHoldsAControlCharacter() {
    QFETCH(QByteArray, packet);
    QFETCH(QStringList, texts);
    const StatusReply reply = StatusPackets::parseReply(packet);
    QVERIFY(isInfo(reply));
    // The fifth text is version in an 'I' reply. In the other two kinds it is the reported
    // address.
    const QStringList shown{reply.name, reply.map, reply.folder, reply.game,
                            reply.kind == StatusReply::Kind::Info ? reply.version
                                                                  : reply.reportedAddress};
    QCOMPARE(shown, texts);
}

void StatusReplyTest::decodeText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("de_dust2") << QStringLiteral("de_dust2");
    // An empty text decodes to a null QString, which compares equal to it.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("UTF-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8")
                           << QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8");
    // A leading byte-order mark stays as a character and is not stripped.
    QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbf"
                                                        "A")
                                          << QString::fromUtf8("\xef\xbb\xbf"
                                                               "A");
    // Not valid UTF-8, so each byte is read through Windows-1252: 93 and 94 give curly quotes, 85
    // an ellipsis.
    QTest::newRow("Windows-1252") << QByteArray("\x93quoted\x94 \x85")
                                  << QString::fromUtf8(
                                         "\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\xa6");
    // One incomplete sequence sends the whole text to the code page, so E2 and 82 become two
    // characters.
    QTest::newRow("UTF-8 sequence cut short")
        << QByteArray("ok\xe2\x82") << QString::fromUtf8("ok\xc3\xa2\xe2\x80\x9a");
    // UTF-8 does not allow encoded surrogates, so each of the three bytes becomes one code-page
    // character.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QString::fromUtf8("\xc3\xad\xc2\xa0\xe2\x82\xac");
    // A value past U+10FFFF is invalid, so the four bytes become four characters.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                   << QString::fromUtf8("\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac");
    // A continuation byte alone is invalid; through the code page A9 is ©.
    QTest::newRow("lone continuation byte") << QByteArray("\xa9") << QString::fromUtf8("\xc2\xa9");
    // 255 letters and a character outside the BMP: the pair would straddle
    // the cut, so it goes whole.
    QTest::newRow("cut before a surrogate pair")
        << QByteArray(255, 'a') + "\xf0\x9f\x8e\xae" << QString(255, u'a');
    // 254 letters plus the pair's two UTF-16 units fill the cap exactly, so only "bc" is cut. The
    // row depends on the cap counting UTF-16 units.
    QTest::newRow("cut after a surrogate pair")
        << QByteArray(254, 'a') + "\xf0\x9f\x8e\xae" + "bc"
        << QString(254, u'a') + QString::fromUtf8("\xf0\x9f\x8e\xae");
}

void StatusReplyTest::decodeText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // decode is called directly, with no packet around the bytes.
    QCOMPARE(ReplyText::decode(bytes), text);
}

// Runs the slots without a QApplication, which none of these tests needs. The moc include supplies
// the Q_OBJECT code for a class defined in a .cpp.
QTEST_APPLESS_MAIN(StatusReplyTest)
#include "tst_statusreply.moc"
