// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the game's master servers for their lists: the request, every form
// of reply, and the rules of a query over pages, tries and bounds, with the
// masters played by MasterReplies on a clock of the test's own.

#include "net/masters/masterpackets.h"
#include "net/masters/masterquery.h"
#include "masterreplies.h"

#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(MasterPackets::MasterReply::Form)
Q_DECLARE_METATYPE(MasterPackets::MasterReply::Fault)
Q_DECLARE_METATYPE(MasterQuery::Outcome)
Q_DECLARE_METATYPE(MasterReplies::Form)

namespace {

using MasterPackets::MasterReply;
using Outcome = MasterQuery::Outcome;

// Nanoseconds in a millisecond, the unit that nextWakeNs() uses. For example, 100 * kMs is a wake
// 100 ms after the start.
constexpr qint64 kMs = 1000 * 1000;
// Each master is told apart by its IPv4 address alone, since both masters share kMasterPort.
constexpr quint32 kMasterA = 0x7F000001; // 127.0.0.1
constexpr quint32 kMasterB = 0x7F000002;
constexpr quint16 kMasterPort = 27010;

QStringList described(const QList<MasterPackets::ServerAddress> &addresses) {
    QStringList lines;
    for (const MasterPackets::ServerAddress &a : addresses)
        lines << QStringLiteral("%1.%2.%3.%4:%5")
                     .arg(a.ipv4 >> 24)
                     .arg((a.ipv4 >> 16) & 255)
                     .arg((a.ipv4 >> 8) & 255)
                     .arg(a.ipv4 & 255)
                     .arg(a.port);
    return lines;
}

// Gives `count` consecutive addresses starting at `first`, with ports cycling over 27015 to 27017
// by the address modulo 3. Lists built from different `first` values overlap exactly where their
// ranges meet.
QList<MasterReplies::Address> someServers(int count, quint32 first = 0xC6336401) {
    QList<MasterReplies::Address> addresses;
    for (int i = 0; i < count; ++i)
        addresses.append({first + quint32(i), quint16(27015 + (first + quint32(i)) % 3)});
    return addresses;
}

// Converts to the packet type so that both address types print through the same formatter.
QStringList described(const QList<MasterReplies::Address> &addresses) {
    QList<MasterPackets::ServerAddress> same;
    for (const MasterReplies::Address &a : addresses)
        same.append({a.ipv4, a.port});
    return described(same);
}

// A datagram that comes back, and from where.
struct Reply {
    quint32 ipv4;
    quint16 port;
    QByteArray bytes;
};
using Network = std::function<QList<Reply>(const MasterQuery::Outgoing &)>;

// Every master of `setups` answers at once, from where it was asked.
Network mastersOf(const QHash<quint32, MasterReplies::Setup> &setups) {
    // The setups hash is captured by value, so the lambda can outlive the caller's hash. An
    // address missing from `setups` gets a default-constructed Setup from QHash::value.
    return [setups](const MasterQuery::Outgoing &out) {
        QList<Reply> replies;
        for (const QByteArray &bytes : MasterReplies::answer(setups.value(out.ipv4), out.packet))
            replies.append({out.ipv4, out.port, bytes});
        return replies;
    };
}

// Runs the query to its end the way the session will: sends what advance()
// gives, hands back what the network answers, and sleeps until
// nextWakeNs(). Every datagram sent is kept, in order.
QList<MasterQuery::Outgoing> runToEnd(MasterQuery &query, const Network &network,
                                      QList<MasterPackets::ServerAddress> &found) {
    QList<MasterQuery::Outgoing> sent;
    qint64 now = 0;
    // The step cap stops a query that never finishes from hanging the test. The loop ends early
    // once isFinished() holds or nextWakeNs() is empty. Datagrams are sent and answered at the
    // same `now`, so a reply always lands in the step that asked for it.
    for (int step = 0; step < 100000 && !query.isFinished(); ++step) {
        std::vector<MasterQuery::Outgoing> out;
        query.advance(now, out);
        for (const MasterQuery::Outgoing &datagram : out) {
            sent.append(datagram);
            for (const Reply &reply : network(datagram))
                query.receive(reply.ipv4, reply.port, reply.bytes, now);
        }
        // Addresses are collected after every step, not only at the end, which is how a caller
        // would drain them.
        found += query.takeAddresses();
        const std::optional<qint64> wake = query.nextWakeNs();
        if (!wake)
            break;
        // std::max keeps the clock from running backwards when a wake time is already past.
        now = std::max(now, *wake);
    }
    return sent;
}

QByteArray hex(const char *text) {
    return QByteArray::fromHex(text);
}

} // namespace

// Each slot covers one rule: the request bytes, the reply parser, or the paging, retry and bound
// behaviour of a query.
class MasterQueryTest : public QObject {
    Q_OBJECT
private slots:
    void buildsTheRequest_data();
    void buildsTheRequest();
    void readsEveryFormOfReply_data();
    void readsEveryFormOfReply();
    void followsTheSequenceToItsEnd_data();
    void followsTheSequenceToItsEnd();
    void aRepeatedPageAddsNothing();
    void triesAMissingPageThenGivesUp_data();
    void triesAMissingPageThenGivesUp();
    void stopsAnEndlessListAtSixteenPages();
    void stopsAFloodAtTwentyThousand();
    void ignoresDatagramsFromStrangers();
    void givesEachServerOnceOverMasters();
};

void MasterQueryTest::buildsTheRequest_data() {
    QTest::addColumn<quint32>("sequence");
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArray>("request");

    // With an empty filter the request is just 0x31 followed by four sequence bytes, with no
    // terminating NUL. A filter adds its text plus one trailing NUL.
    QTest::newRow("first page, no filter: five bytes") << 0u << QByteArray() << hex("3100000000");
    QTest::newRow("first page, a game") << 0u << MasterPackets::gameFilter("cstrike")
                                        << hex("3100000000") + "\\gamedir\\cstrike" + '\0';
    // The sequence goes out little-endian, so 0x04030201 becomes the bytes 01 02 03 04.
    QTest::newRow("a later page, no filter: five bytes too")
        << 0x04030201u << QByteArray() << hex("3101020304");
    QTest::newRow("the sequence's fourth byte alone")
        << 0x01000000u << QByteArray("\\gamedir\\valve")
        << hex("3100000001") + "\\gamedir\\valve" + '\0';
}

void MasterQueryTest::buildsTheRequest() {
    QFETCH(quint32, sequence);
    QFETCH(QByteArray, filter);
    QFETCH(QByteArray, request);
    // Comparing spaced hex makes a mismatch show byte by byte.
    QCOMPARE(MasterPackets::request(sequence, filter).toHex(' '), request.toHex(' '));
}

void MasterQueryTest::readsEveryFormOfReply_data() {
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<MasterReply::Form>("form");
    QTest::addColumn<MasterReply::Fault>("fault");
    QTest::addColumn<quint32>("next");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("cutEntry");
    using F = MasterReply::Form;
    using X = MasterReply::Fault;

    // Two six-byte entries, each an address and then a port in network order, as twoRead shows
    // they are read.
    const QByteArray two = hex("c6336401 6987") + hex("cb007105 0050");
    const QStringList twoRead{"198.51.100.1:27015", "203.0.113.5:80"};
    const QByteArray head = hex("ffffffff");
    // After 66 0D the next sequence is read little-endian, so 01020304 gives 0x04030201.
    QTest::newRow("f 0D, more to come") << head + hex("660d 01020304") + two << F::Paged << X::None
                                        << 0x04030201u << twoRead << 0 << false;
    QTest::newRow("f 0D, the sequence in its fourth byte")
        << head + hex("660d 00000001") + two << F::Paged << X::None << 0x01000000u << twoRead << 0
        << false;
    // A next sequence of zero marks the last page.
    QTest::newRow("f 0D, the last page")
        << head + hex("660d 00000000") + two << F::Paged << X::None << 0u << twoRead << 0 << false;
    QTest::newRow("f 0D, no entries")
        << head + hex("660d 00000000") << F::Paged << X::None << 0u << QStringList{} << 0 << false;
    // Three trailing bytes are too few for a six-byte entry. The two whole entries are still read,
    // and cutEntry is set.
    QTest::newRow("f 0D, last entry cut") << head + hex("660d 05000000") + two + hex("0a0000")
                                          << F::Paged << X::None << 5u << twoRead << 0 << true;
    // After 66 0A the layout follows from the length. Here 16 bytes follow: 16 is not a multiple
    // of 6, but 16 − 4 = 12 is, so there is a four-byte sequence and the reply is Paged.
    QTest::newRow("f 0A with a sequence")
        << head + hex("660a 07000000") + two << F::Paged << X::None << 7u << twoRead << 0 << false;
    QTest::newRow("f 0A with a sequence, no entries")
        << head + hex("660a 00000000") << F::Paged << X::None << 0u << QStringList{} << 0 << false;
    // Twelve bytes follow, a multiple of 6, so this is read as entries only and the reply is
    // Whole.
    QTest::newRow("f 0A without a sequence")
        << head + hex("660a") + two << F::Whole << X::None << 0u << twoRead << 0 << false;
    QTest::newRow("f 0A without a sequence, one entry")
        << head + hex("660a c6336401 6987") << F::Whole << X::None << 0u
        << QStringList{"198.51.100.1:27015"} << 0 << false;
    // Zero bytes also count as a multiple of 6, so an empty 0A reply is Whole rather than Paged.
    QTest::newRow("f 0A, nothing after it")
        << head + hex("660a") << F::Whole << X::None << 0u << QStringList{} << 0 << false;
    // Fifteen bytes follow: neither 15 nor 15 − 4 = 11 is a multiple of 6, so the reply is
    // rejected with no entries.
    QTest::newRow("f 0A fitting neither layout")
        << head + hex("660a") + two + hex("0a0000") << F::Rejected << X::UnknownLayout << 0u
        << QStringList{} << 0 << false;
    QTest::newRow("d") << head + hex("64") + two << F::Whole << X::None << 0u << twoRead << 0
                       << false;
    // Thirteen bytes follow 64 here: 13 is not a multiple of 6, so the leading 0A is taken as a
    // marker and the twelve after it as entries.
    QTest::newRow("d 0A") << head + hex("640a") + two << F::Whole << X::None << 0u << twoRead << 0
                          << false;
    // Its first address begins with 0A: the length says it is an entry.
    QTest::newRow("d, first entry in 10/8") << head + hex("64 0a000001 6987") << F::Whole << X::None
                                            << 0u << QStringList{"10.0.0.1:27015"} << 0 << false;
    // Two stray bytes after whole entries set cutEntry on a d reply too.
    QTest::newRow("d, last entry cut") << head + hex("64") + two + hex("c633") << F::Whole
                                       << X::None << 0u << twoRead << 0 << true;
    // Eight entries go in; six are dropped and counted, and two are kept. An address ending in
    // .255 and one in 223/8 are not treated as broadcast or multicast.
    QTest::newRow("dropped: nowhere, port 0, multicast, broadcast; .255 and 223/8 kept")
        << head + hex("660d 00000000") +
               hex("00000000 6987 000a0b0c 6987 c6336401 0000 e0000001 6987 efffffff 6987"
                   "ffffffff 6987 c63364ff 6987 dfffffff 0001")
        << F::Paged << X::None << 0u << QStringList{"198.51.100.255:27015", "223.255.255.255:1"}
        << 6 << false;
    // The first byte is FE rather than FF, so the header check fails before the type is looked at.
    QTest::newRow("no header") << hex("feffffff660d00000000") << F::Rejected << X::NoHeader << 0u
                               << QStringList{} << 0 << false;
    // Four header bytes with no type are NoHeader, not CutShort.
    QTest::newRow("a bare header")
        << head << F::Rejected << X::NoHeader << 0u << QStringList{} << 0 << false;
    QTest::newRow("a status reply")
        << head + "I" + two << F::Rejected << X::UnknownType << 0u << QStringList{} << 0 << false;
    QTest::newRow("f, then neither 0D nor 0A")
        << head + hex("660b") + two << F::Rejected << X::UnknownType << 0u << QStringList{} << 0
        << false;
    // An f with no second byte is CutShort, unlike an unknown second byte, which is UnknownType.
    QTest::newRow("f alone") << head + hex("66") << F::Rejected << X::CutShort << 0u
                             << QStringList{} << 0 << false;
    // Only two of the four sequence bytes are present.
    QTest::newRow("f 0D, sequence cut") << head + hex("660d 0000") << F::Rejected << X::CutShort
                                        << 0u << QStringList{} << 0 << false;
}

void MasterQueryTest::readsEveryFormOfReply() {
    QFETCH(QByteArray, packet);
    QFETCH(MasterReply::Form, form);
    QFETCH(MasterReply::Fault, fault);
    QFETCH(quint32, next);
    QFETCH(QStringList, entries);
    QFETCH(int, dropped);
    QFETCH(bool, cutEntry);

    const MasterReply reply = MasterPackets::parseReply(packet);
    QCOMPARE(reply.form, form);
    QCOMPARE(reply.fault, fault);
    QCOMPARE(reply.nextSequence, next);
    QCOMPARE(described(reply.entries), entries);
    QCOMPARE(reply.dropped, dropped);
    QCOMPARE(reply.cutEntry, cutEntry);
}

void MasterQueryTest::followsTheSequenceToItsEnd_data() {
    QTest::addColumn<MasterReplies::Form>("form");
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("pages");

    using F = MasterReplies::Form;
    // The page count follows from the reply form and the number of addresses. Whole forms always
    // take one request, whatever their size.
    QTest::newRow("f 0D in three pages") << F::Paged << 250 << 3;
    QTest::newRow("f 0A with a sequence, in two pages") << F::PagedTen << 150 << 2;
    QTest::newRow("f 0A without one: all at once") << F::WholeTen << 150 << 1;
    QTest::newRow("d: all at once") << F::Plain << 150 << 1;
    QTest::newRow("d 0A: all at once") << F::PlainTen << 150 << 1;
}

void MasterQueryTest::followsTheSequenceToItsEnd() {
    QFETCH(MasterReplies::Form, form);
    QFETCH(int, servers);
    QFETCH(int, pages);

    MasterReplies::Setup setup;
    setup.form = form;
    setup.addresses = someServers(servers);
    MasterQuery query;
    const QByteArray filter = MasterPackets::gameFilter("cstrike");
    // The master is asked with default pacing from time 0, and the same filter goes into every
    // request.
    query.start({{kMasterA, kMasterPort}}, filter, {}, 0);
    QList<MasterPackets::ServerAddress> found;
    const QList<MasterQuery::Outgoing> sent =
        runToEnd(query, mastersOf({{kMasterA, setup}}), found);

    QVERIFY(query.isFinished());
    QCOMPARE(described(found), described(setup.addresses));
    QCOMPARE(query.masters().size(), 1);
    const MasterQuery::MasterState &state = query.masters().first();
    QCOMPARE(state.outcome, Outcome::Answered);
    QCOMPARE(state.pages, pages);
    // requests equal to pages shows that no page was asked for twice.
    QCOMPARE(state.requests, pages);
    QCOMPARE(state.found, servers);
    // Each page asked with the sequence the page before handed out, all
    // four bytes of it, and the filter every time.
    QCOMPARE(sent.size(), pages);
    for (int page = 0; page < pages; ++page) {
        QCOMPARE(sent[page].ipv4, kMasterA);
        QCOMPARE(sent[page].port, kMasterPort);
        QByteArray expected("1");
        // The first request carries sequence 0. Each later one carries the value the previous page
        // handed out, which sequenceOf(page) rebuilds.
        const quint32 sequence = page == 0 ? 0 : MasterReplies::sequenceOf(page);
        // The sequence is appended low byte first, matching the rows of buildsTheRequest.
        for (int i = 0; i < 4; ++i)
            expected += char(sequence >> (8 * i));
        QCOMPARE(sent[page].packet.toHex(' '), (expected + filter + '\0').toHex(' '));
    }
}

void MasterQueryTest::aRepeatedPageAddsNothing() {
    // Each page comes twice, after the page before it once more.
    MasterReplies::Setup setup;
    setup.addresses = someServers(250);
    // Re-sent pages must neither duplicate addresses nor trigger extra requests.
    setup.fault = MasterReplies::Fault::RepeatedPage;
    MasterQuery query;
    query.start({{kMasterA, kMasterPort}}, {}, {}, 0);
    QList<MasterPackets::ServerAddress> found;
    const QList<MasterQuery::Outgoing> sent =
        runToEnd(query, mastersOf({{kMasterA, setup}}), found);

    // The string lists are compared in order and with counts, so any duplicate from a repeated
    // page would fail here.
    QCOMPARE(described(found), described(setup.addresses));
    const MasterQuery::MasterState &state = query.masters().first();
    QCOMPARE(state.outcome, Outcome::Answered);
    QCOMPARE(state.pages, 3);
    // Three requests for three pages: the repeats were answers that no request asked for.
    QCOMPARE(sent.size(), 3);
}

void MasterQueryTest::triesAMissingPageThenGivesUp_data() {
    QTest::addColumn<int>("missingPage");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("serversFound");

    QTest::newRow("the first page: no answer") << 0 << Outcome::NoAnswer << 0;
    // Losing page 1 keeps what page 0 gave, here 100 addresses, and reports PageMissing rather
    // than NoAnswer.
    QTest::newRow("the second page: the first one kept") << 1 << Outcome::PageMissing << 100;
}

void MasterQueryTest::triesAMissingPageThenGivesUp() {
    QFETCH(int, missingPage);
    QFETCH(Outcome, outcome);
    QFETCH(int, serversFound);

    MasterReplies::Setup setup;
    setup.addresses = someServers(250);
    setup.fault = MasterReplies::Fault::MissingPage;
    setup.missingPage = missingPage;
    MasterQuery::Pacing pacing;
    // Three tries of 1500 ms each; runToEnd jumps the clock to each wake, so the retries cost no
    // real time.
    pacing.tries = 3;
    pacing.waitMs = 1500;
    MasterQuery query;
    query.start({{kMasterA, kMasterPort}}, {}, pacing, 0);
    QList<MasterPackets::ServerAddress> found;
    const QList<MasterQuery::Outgoing> sent =
        runToEnd(query, mastersOf({{kMasterA, setup}}), found);

    QVERIFY(query.isFinished());
    // Once finished, no wake is left pending.
    QVERIFY(!query.nextWakeNs());
    const MasterQuery::MasterState &state = query.masters().first();
    QCOMPARE(state.outcome, outcome);
    QCOMPARE(found.size(), serversFound);
    // The missing page asked three times, the same bytes each time.
    QCOMPARE(sent.size(), missingPage + 3);
    QCOMPARE(state.requests, missingPage + 3);
    // A retry resends exactly the bytes of the request it repeats.
    QCOMPARE(sent.last().packet, sent[missingPage].packet);
}

void MasterQueryTest::stopsAnEndlessListAtSixteenPages() {
    MasterReplies::Setup setup;
    setup.fault = MasterReplies::Fault::Endless;
    setup.perPage = 50;
    MasterQuery query;
    query.start({{kMasterA, kMasterPort}}, {}, {}, 0);
    QList<MasterPackets::ServerAddress> found;
    const QList<MasterQuery::Outgoing> sent =
        runToEnd(query, mastersOf({{kMasterA, setup}}), found);

    QVERIFY(query.isFinished());
    const MasterQuery::MasterState &state = query.masters().first();
    QCOMPARE(state.outcome, Outcome::StoppedAtBound);
    // A list that never ends stops after 16 pages, so 16 × 50 = 800 addresses are found.
    QCOMPARE(state.pages, 16);
    QCOMPARE(sent.size(), 16);
    QCOMPARE(found.size(), 16 * 50);
}

void MasterQueryTest::stopsAFloodAtTwentyThousand() {
    // One master floods; the other's list never ends and it keeps being
    // asked until the flood fills the bound.
    MasterReplies::Setup flood;
    flood.fault = MasterReplies::Fault::Flood;
    MasterReplies::Setup slow;
    // With page 0 missing, this master never answers, so only the address bound can end its
    // asking.
    slow.fault = MasterReplies::Fault::MissingPage;
    slow.addresses = someServers(300);
    slow.missingPage = 0;
    MasterQuery query;
    query.start({{kMasterA, kMasterPort}, {kMasterB, kMasterPort}}, {}, {}, 0);
    QList<MasterPackets::ServerAddress> found;
    runToEnd(query, mastersOf({{kMasterA, flood}, {kMasterB, slow}}), found);

    QVERIFY(query.isFinished());
    // The bound counts addresses across all masters: found and addressesFound() both stop at
    // exactly 20000.
    QCOMPARE(found.size(), 20000);
    QCOMPARE(query.addressesFound(), 20000);
    QCOMPARE(query.masters()[0].outcome, Outcome::StoppedAtBound);
    QCOMPARE(query.masters()[0].pages, 3);
    // The silent master also ends as StoppedAtBound, not NoAnswer, because the bound was reached
    // while it was still being asked.
    QCOMPARE(query.masters()[1].outcome, Outcome::StoppedAtBound);
}

void MasterQueryTest::ignoresDatagramsFromStrangers() {
    MasterReplies::Setup setup;
    setup.addresses = someServers(3);
    const QByteArray page = MasterReplies::answer(setup, MasterPackets::request(0, {})).first();
    MasterQuery::Pacing pacing;
    // A 100 ms send interval means only master A is asked at time 0, and B's request waits until
    // 100 ms.
    pacing.sendIntervalMs = 100;
    MasterQuery query;
    query.start({{kMasterA, kMasterPort}, {kMasterB, kMasterPort}}, {}, pacing, 0);
    std::vector<MasterQuery::Outgoing> out;
    query.advance(0, out);
    // A single datagram shows that only the first master was sent to.
    QCOMPARE(out.size(), std::size_t(1));

    // Another port of the master's address, another address on its port,
    // and the second master before it was asked.
    query.receive(kMasterA, kMasterPort + 1, page, 1);
    query.receive(kMasterA + 5, kMasterPort, page, 1);
    query.receive(kMasterB, kMasterPort, page, 1);
    QVERIFY(query.takeAddresses().isEmpty());
    QCOMPARE(query.masters()[0].outcome, Outcome::Asking);
    QCOMPARE(query.masters()[1].outcome, Outcome::Asking);
    // The next wake is B's send at 100 ms. The stray datagrams neither finished A nor moved the
    // schedule.
    QCOMPARE(query.nextWakeNs(), std::optional<qint64>(100 * kMs));

    // Only a datagram from the exact address and port that was asked is accepted.
    query.receive(kMasterA, kMasterPort, page, 2);
    QCOMPARE(described(query.takeAddresses()), described(setup.addresses));
    QCOMPARE(query.masters()[0].outcome, Outcome::Answered);
    // Once it has answered, the master's own datagrams add nothing either.
    query.receive(
        kMasterA, kMasterPort,
        MasterReplies::datagram(MasterReplies::Form::Paged, 0, someServers(2, 0x0A000001)), 3);
    QVERIFY(query.takeAddresses().isEmpty());
}

void MasterQueryTest::givesEachServerOnceOverMasters() {
    // The second master's list overlaps the first's by half, and names the
    // first master too: twice through the list, and by the same address.
    MasterReplies::Setup first;
    first.addresses = someServers(200);
    MasterReplies::Setup second;
    second.addresses = someServers(200, 0xC6336401 + 100);
    // One of A's addresses is inserted into B's list, so the overlap is not only the shifted
    // range.
    second.addresses.insert(50, first.addresses[3]);
    MasterQuery query;
    // Master A is listed twice; the query keeps a single entry for it, as masters().size() of 2
    // below shows.
    query.start({{kMasterA, kMasterPort}, {kMasterB, kMasterPort}, {kMasterA, kMasterPort}}, {}, {},
                0);
    QList<MasterPackets::ServerAddress> found;
    const QList<MasterQuery::Outgoing> sent =
        runToEnd(query, mastersOf({{kMasterA, first}, {kMasterB, second}}), found);

    QCOMPARE(query.masters().size(), 2);
    // Five requests: A's 200 addresses take two pages, and B's 201 take three.
    QCOMPARE(sent.size(), 2 + 3);
    QStringList all = described(found);
    // A's range and B's shifted range share 100 addresses, so together they hold 200 + 200 − 100 =
    // 300 distinct ones. Finding exactly 300, with none removed as duplicates, shows each address
    // was handed out once.
    QCOMPARE(all.size(), 300);
    all.removeDuplicates();
    QCOMPARE(all.size(), 300);
    QStringList expected = described(first.addresses + second.addresses);
    expected.removeDuplicates();
    QCOMPARE(all.size(), expected.size());
    for (const QString &address : expected)
        QVERIFY2(all.contains(address), qPrintable(address));
    // Each master's found count includes only the addresses it added first, so the two counts sum
    // to 300, not 401.
    QCOMPARE(query.masters()[0].found + query.masters()[1].found, 300);
    QCOMPARE(query.masters()[0].outcome, Outcome::Answered);
    QCOMPARE(query.masters()[1].outcome, Outcome::Answered);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(MasterQueryTest)
#include "tst_masterquery.moc"
