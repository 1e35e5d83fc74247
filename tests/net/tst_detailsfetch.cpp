// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of asking one server for its players and rules, without a
// socket: the time is what the test says, and the replies are bytes handed
// in as if they had come from the server. Each question is asked in the
// forms the server's era knows, a challenge is answered, a decided question
// is not asked again, and what is still open at the last try's end says why.

#include "net/status/detailsfetch.h"

#include <QTest>

#include <bit>

Q_DECLARE_METATYPE(ServerDetails::State)
Q_DECLARE_METATYPE(DetailsFetch::Era)

namespace {

using State = ServerDetails::State;
using Era = DetailsFetch::Era;
using Outgoing = DetailsFetch::Outgoing;

// Times handed to the fetch are in nanoseconds, so kMs converts milliseconds; the clock starts at
// 5'000 ms, which is 5'000'000'000 ns.
constexpr qint64 kMs = 1'000'000;
constexpr qint64 kStart = 5'000 * kMs;
constexpr quint32 kServer = 0x7F000001; // 127.0.0.1
constexpr quint16 kPort = 27015;
// The challenged requests below end in this value written low byte first: 0x0DE7A115 becomes the
// bytes 15 A1 E7 0D.
constexpr quint32 kChallenge = 0x0DE7A115u;

// Every single-packet request and reply built here begins with these four 0xFF bytes.
const QByteArray kHeader = QByteArray::fromHex("FFFFFFFF");
// The players and rules requests differ only in their fifth byte; the last four bytes stand where
// the challenge goes once one is known.
const QByteArray kAskPlayers = QByteArray::fromHex("FFFFFFFF55FFFFFFFF");
const QByteArray kAskRules = QByteArray::fromHex("FFFFFFFF56FFFFFFFF");
const QByteArray kAskPlayersChallenged = QByteArray::fromHex("FFFFFFFF5515A1E70D");
const QByteArray kAskRulesChallenged = QByteArray::fromHex("FFFFFFFF5615A1E70D");
// QByteArray("players", 7) leaves out the terminator, so the NUL that ends the word is appended
// explicitly.
const QByteArray kPlayersWord = kHeader + QByteArray("players", 7) + '\0';
const QByteArray kRulesWord = kHeader + QByteArray("rules", 5) + '\0';

// Writes the lowest `bytes` bytes of value, lowest first: little(12, 4) is 0C 00 00 00 and
// little(1, 2) is 01 00.
QByteArray little(quint32 value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A challenge reply is the header, 'A', and the four challenge bytes.
QByteArray challengeReply(quint32 challenge = kChallenge) {
    return kHeader + 'A' + little(challenge, 4);
}

// One player: a count of 1, index 1, the NUL-ended name, a score of 12, and the time as the raw
// bits of the float 754.5, which the fetch reports as 754 seconds.
QByteArray playersReply(const QByteArray &name = "Gordon") {
    return kHeader + 'D' + char(1) + char(1) + name + '\0' + little(12, 4) +
           little(std::bit_cast<quint32>(754.5f), 4);
}

// A count of one rule in two bytes, then the NUL-ended name and value.
QByteArray rulesReply(const QByteArray &value = "30") {
    return kHeader + 'E' + little(1, 2) + "mp_timelimit" + '\0' + value + '\0';
}

// A rules reply long enough to be split, as a server with plug-ins sends.
QByteArray manyRules() {
    // The count written here must match the 40 pairs appended below.
    QByteArray reply = kHeader + 'E' + little(40, 2);
    for (int i = 0; i < 40; ++i)
        reply +=
            "amx_setting_" + QByteArray::number(i) + '\0' + "value " + QByteArray::number(i) + '\0';
    return reply;
}

// The rules reply in `count` parts of reply `id`, as a GoldSrc server splits
// it.
QList<QByteArray> splitParts(quint32 id, int count, const QByteArray &reply) {
    QList<QByteArray> parts;
    // Rounds the part size up so that `count` parts cover the whole reply: a 1000-byte reply in 3
    // parts gives 334, 334 and 332 bytes.
    const qsizetype size = (reply.size() + count - 1) / count;
    for (int number = 0; number < count; ++number)
        parts.append(QByteArray::fromHex("FEFFFFFF") + little(id, 4) + char((number << 4) | count) +
                     reply.mid(number * size, size));
    return parts;
}

// Drives a DetailsFetch by hand: the test moves `now` and hands in replies, and every datagram the
// fetch sends is checked and recorded.
struct Fetch {
    explicit Fetch(Era era = Era::Current, StatusTarget target = {42, QStringLiteral("127.0.0.1"),
                                                                  QStringLiteral("27015")}) {
        // The fetch starts at kStart; the empty third argument is passed as it stands.
        fetch.start(target, era, {}, now);
        // Steps at once, so the first try's requests are already in `sent` when the constructor
        // returns.
        step(0);
    }
    // Moves the clock by `ms` and collects what the fetch sends at the new time.
    void step(qint64 ms) {
        now += ms * kMs;
        std::vector<Outgoing> out;
        fetch.advance(now, out);
        // Returning early keeps lastSent as the datagrams of the latest step that sent any.
        if (out.empty())
            return;
        lastSent.clear();
        for (const Outgoing &datagram : out) {
            // Every datagram must go to the target's address and port; a mismatch fails the test
            // and returns from step.
            QCOMPARE_EQ(datagram.ipv4, kServer);
            QCOMPARE_EQ(datagram.port, kPort);
            lastSent.append(datagram.packet);
        }
        sent += lastSent;
    }
    // Moves on to each wake-up the fetch asks for, up to `ms` from now.
    void runFor(qint64 ms) {
        // Steps to each wake-up that falls inside the window, then to its end. From kStart,
        // runFor(999) with a wake at 1000 ms breaks at once and steps 999 ms, sending nothing.
        const qint64 end = now + ms * kMs;
        while (const std::optional<qint64> wake = fetch.nextWakeNs()) {
            if (*wake > end)
                break;
            // std::max turns a wake-up already in the past into a step of zero.
            step((std::max(*wake, now) - now) / kMs);
        }
        step((end - now) / kMs);
    }
    // Replies come from the server unless the test names another address or port, which is how
    // repliesFromElsewhereAreDropped sends them from elsewhere.
    void reply(const QByteArray &packet, quint32 ipv4 = kServer, quint16 port = kPort) {
        fetch.receive(ipv4, port, packet, now);
    }

    // Nanoseconds, starting at kStart.
    qint64 now = kStart;
    DetailsFetch fetch;
    QList<QByteArray> sent;
    // The datagrams of the latest step that sent any.
    QList<QByteArray> lastSent;
};

} // namespace

class DetailsFetchTest : public QObject {
    Q_OBJECT
private slots:
    void eachEraIsAskedInItsOwnForms_data();
    void eachEraIsAskedInItsOwnForms();
    void theEraComesFromTheStatusReply_data();
    void theEraComesFromTheStatusReply();
    void aChallengeIsAnsweredWithANewTry();
    void aChallengeAlreadyHeldIsPassedOver();
    void tooManyChallengesAreABadReply();
    void theFirstWholeReplyOfAKindWins();
    void aDecidedQuestionIsNotAskedAgain();
    void outcomes_data();
    void outcomes();
    void aSplitReplyMayFinishOnALaterTry();
    void repliesFromElsewhereAreDropped();
    void aRowThatCannotBeAskedGetsNoPacket();
    void stopForgetsTheFetch();
};

void DetailsFetchTest::eachEraIsAskedInItsOwnForms_data() {
    QTest::addColumn<Era>("era");
    QTest::addColumn<QList<QByteArray>>("requests");
    // An unknown era is asked in both forms, players before rules, with the current form before
    // the word for each.
    QTest::newRow("current") << Era::Current << QList<QByteArray>{kAskPlayers, kAskRules};
    QTest::newRow("first") << Era::First << QList<QByteArray>{kPlayersWord, kRulesWord};
    QTest::newRow("unknown: both")
        << Era::Unknown << QList<QByteArray>{kAskPlayers, kPlayersWord, kAskRules, kRulesWord};
}

// Tries are a second apart: nothing more goes out at 999 ms, the second try at 1000 ms, the third
// at 2000 ms, and by 3000 ms the fetch has finished with no answer.
void DetailsFetchTest::eachEraIsAskedInItsOwnForms() {
    QFETCH(Era, era);
    QFETCH(QList<QByteArray>, requests);
    Fetch f(era);
    QCOMPARE(f.sent, requests);
    // A second apart, three tries, then the server is silent.
    f.runFor(999);
    QCOMPARE(f.sent, requests);
    f.runFor(1);
    QCOMPARE(f.sent, requests + requests);
    f.runFor(2000);
    QCOMPARE(f.sent, requests + requests + requests);
    QVERIFY(f.fetch.isFinished());
    QCOMPARE(f.fetch.result().key, quint64(42));
    QCOMPARE(f.fetch.result().playersState, State::NoAnswer);
    QCOMPARE(f.fetch.result().rulesState, State::NoAnswer);
    // A finished fetch asks for no more wake-ups.
    QCOMPARE(f.fetch.nextWakeNs(), std::nullopt);
}

void DetailsFetchTest::theEraComesFromTheStatusReply_data() {
    QTest::addColumn<StatusReply::Kind>("kind");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<Era>("era");
    QTest::newRow("I") << StatusReply::Kind::Info << 48 << Era::Current;
    QTest::newRow("info string") << StatusReply::Kind::InfoString << 46 << Era::First;
    // An old-style reply maps to the first era only with protocol 46; protocols 47 and 48 stay
    // unknown, as does a rejected status.
    QTest::newRow("m of protocol 46") << StatusReply::Kind::OldInfo << 46 << Era::First;
    QTest::newRow("m of protocol 47") << StatusReply::Kind::OldInfo << 47 << Era::Unknown;
    QTest::newRow("m of protocol 48") << StatusReply::Kind::OldInfo << 48 << Era::Unknown;
    QTest::newRow("no reply") << StatusReply::Kind::Rejected << 0 << Era::Unknown;
}

void DetailsFetchTest::theEraComesFromTheStatusReply() {
    QFETCH(StatusReply::Kind, kind);
    QFETCH(int, protocol);
    QFETCH(Era, era);
    StatusReply reply;
    reply.kind = kind;
    reply.protocol = protocol;
    QCOMPARE(DetailsFetch::eraOf(reply), era);
}

void DetailsFetchTest::aChallengeIsAnsweredWithANewTry() {
    Fetch f;
    f.runFor(300);
    f.reply(challengeReply());
    // At once, not at the end of the try's wait.
    QCOMPARE(f.fetch.nextWakeNs(), f.now);
    f.step(0);
    QCOMPARE(f.lastSent, (QList<QByteArray>{kAskPlayersChallenged, kAskRulesChallenged}));
    // The replies may come in either order; the fetch finishes as soon as both are read, with no
    // further step.
    f.reply(rulesReply());
    f.reply(playersReply());
    QVERIFY(f.fetch.isFinished());
    const ServerDetails &result = f.fetch.result();
    QCOMPARE(result.playersState, State::Read);
    QCOMPARE(result.rulesState, State::Read);
    QCOMPARE(result.players.size(), 1);
    QCOMPARE(result.players[0].name, QStringLiteral("Gordon"));
    QCOMPARE(result.players[0].secondsPlayed, 754);
    QCOMPARE(result.rules,
             (QList<RuleEntry>{{QStringLiteral("mp_timelimit"), QStringLiteral("30")}}));
}

// Both questions are challenged, and the second challenge answers the first
// try's second request: one new try, not two.
void DetailsFetchTest::aChallengeAlreadyHeldIsPassedOver() {
    Fetch f;
    f.reply(challengeReply());
    // The first challenge brings the challenged try; the second carries the same challenge, so it
    // brings none.
    f.step(0);
    f.reply(challengeReply());
    f.step(0);
    QCOMPARE(f.sent, (QList<QByteArray>{kAskPlayers, kAskRules, kAskPlayersChallenged,
                                        kAskRulesChallenged}));
    // The tries began again with the challenge: three more.
    f.runFor(5000);
    // The two first requests, then three tries of two counted from the challenged one.
    QCOMPARE(f.sent.size(), 2 + 3 * 2);
    QCOMPARE(f.fetch.result().playersState, State::NoAnswer);
}

void DetailsFetchTest::tooManyChallengesAreABadReply() {
    Fetch f;
    // Each of five new challenges brings a try whose packets end in that challenge.
    for (quint32 i = 0; i < 5; ++i) {
        f.reply(challengeReply(0x5EED0000u + i));
        f.step(0);
        QCOMPARE(f.lastSent.size(), 2);
        QCOMPARE(f.lastSent[0].right(4), little(0x5EED0000u + i, 4));
    }
    // The sixth challenge ends the fetch with both questions marked as bad replies.
    f.reply(challengeReply(0x5EED0005u));
    QVERIFY(f.fetch.isFinished());
    QCOMPARE(f.fetch.result().playersState, State::BadReply);
    QCOMPARE(f.fetch.result().rulesState, State::BadReply);
}

void DetailsFetchTest::theFirstWholeReplyOfAKindWins() {
    // The unknown era asks both forms, so two replies of each kind may come; only the first one
    // counted.
    Fetch f(Era::Unknown);
    f.reply(playersReply("first"));
    f.reply(playersReply("second"));
    f.reply(rulesReply("10"));
    f.reply(rulesReply("20"));
    QVERIFY(f.fetch.isFinished());
    QCOMPARE(f.fetch.result().players[0].name, QStringLiteral("first"));
    QCOMPARE(f.fetch.result().rules[0].value, QStringLiteral("10"));
}

void DetailsFetchTest::aDecidedQuestionIsNotAskedAgain() {
    Fetch f(Era::Unknown);
    // Players are read during the first try, so the try at 1000 ms asks only for rules, in both
    // forms.
    f.reply(playersReply());
    f.runFor(1000);
    QCOMPARE(f.lastSent, (QList<QByteArray>{kAskRules, kRulesWord}));
    f.runFor(2000);
    QVERIFY(f.fetch.isFinished());
    QCOMPARE(f.fetch.result().playersState, State::Read);
    QCOMPARE(f.fetch.result().rulesState, State::NoAnswer);
    QCOMPARE(f.sent.count(kAskPlayers), 1);
    // The players question went out once and the rules question three times, once per try.
    QCOMPARE(f.sent.count(kAskRules), 3);
}

// What every try of a server brings, and what each question comes out as.
void DetailsFetchTest::outcomes_data() {
    QTest::addColumn<QList<QByteArray>>("eachTry");
    QTest::addColumn<State>("players");
    QTest::addColumn<State>("rules");

    // The reply is split in three parts under the id 0x00C0FFEE.
    const QByteArray longRules = manyRules();
    const QList<QByteArray> split = splitParts(0x00C0FFEE, 3, longRules);
    QTest::newRow("both whole") << QList<QByteArray>{playersReply(), rulesReply()} << State::Read
                                << State::Read;
    QTest::newRow("rules split, in order")
        << QList<QByteArray>{playersReply()} + split << State::Read << State::Read;
    QTest::newRow("rules split, last part first")
        << QList<QByteArray>{split[2], split[1], split[0], playersReply()} << State::Read
        << State::Read;
    QTest::newRow("rules split, a part missing")
        << QList<QByteArray>{playersReply(), split[0], split[2]} << State::Read
        << State::Incomplete;
    // A last part under another id never completes the reply, so the rules stay incomplete.
    QTest::newRow("rules split, the last part under another id")
        << QList<QByteArray>{playersReply(), split[0], split[1],
                             splitParts(0x00C0BFEE, 3, longRules)[2]}
        << State::Read << State::Incomplete;
    // This id differs from the others only in its top bit, and the row expects the rules to come
    // out as a bad reply.
    QTest::newRow("rules split, compressed")
        << QList<QByteArray>{playersReply()} + splitParts(0x80C0FFEE, 3, longRules) << State::Read
        << State::BadReply;
    QTest::newRow("garbage") << QList<QByteArray>{QByteArray("no reply")} << State::BadReply
                             << State::BadReply;
    // A packet that cannot be read does not stop whole replies that come after it from being read.
    QTest::newRow("garbage, then the replies")
        << QList<QByteArray>{QByteArray("no reply"), rulesReply(), playersReply()} << State::Read
        << State::Read;
    // chopped(2) removes the value's last digit and its NUL, leaving a cut-short reply.
    QTest::newRow("rules cut short") << QList<QByteArray>{playersReply(), rulesReply().chopped(2)}
                                     << State::Read << State::BadReply;
    QTest::newRow("players only") << QList<QByteArray>{playersReply()} << State::Read
                                  << State::NoAnswer;
    QTest::newRow("silent") << QList<QByteArray>{} << State::NoAnswer << State::NoAnswer;
}

void DetailsFetchTest::outcomes() {
    QFETCH(QList<QByteArray>, eachTry);
    QFETCH(State, players);
    QFETCH(State, rules);
    Fetch f;
    // Each try hands in the same packets, then waits a second; the loop stops early once the fetch
    // is finished.
    for (int tries = 0; tries < 3 && !f.fetch.isFinished(); ++tries) {
        for (const QByteArray &packet : eachTry)
            f.reply(packet);
        f.runFor(1000);
    }
    QVERIFY(f.fetch.isFinished());
    QCOMPARE(f.fetch.result().playersState, players);
    QCOMPARE(f.fetch.result().rulesState, rules);
    // A list holds entries exactly when its question was read.
    QCOMPARE(f.fetch.result().players.isEmpty(), players != State::Read);
    QCOMPARE(f.fetch.result().rules.isEmpty(), rules != State::Read);
}

// The part lost on the first try comes late, in the second: the reply it
// belongs to is still put together.
void DetailsFetchTest::aSplitReplyMayFinishOnALaterTry() {
    const QList<QByteArray> split = splitParts(0x00C0FFEE, 3, manyRules());
    Fetch f;
    f.reply(playersReply());
    f.reply(split[0]);
    f.reply(split[1]);
    f.runFor(1000);
    // Players are already decided and the era is current, so the second try asks only for rules.
    QCOMPARE(f.lastSent, QList<QByteArray>{kAskRules});
    f.reply(split[2]);
    // The missing part arrives during the second try and completes the reply put together from
    // parts kept since the first.
    QVERIFY(f.fetch.isFinished());
    QCOMPARE(f.fetch.result().rulesState, State::Read);
    const QList<RuleEntry> &rules = f.fetch.result().rules;
    QCOMPARE(rules.size(), 40);
    QCOMPARE(rules.first().name, QStringLiteral("amx_setting_0"));
    QCOMPARE(rules.last().value, QStringLiteral("value 39"));
}

void DetailsFetchTest::repliesFromElsewhereAreDropped() {
    Fetch f;
    // A reply from another address, or from the right address on another port, is dropped; even
    // garbage from there marks neither question as a bad reply.
    f.reply(playersReply(), kServer + 1, kPort);
    f.reply(rulesReply(), kServer, kPort + 1);
    f.reply(QByteArray("garbage"), kServer, kPort + 1);
    f.runFor(3000);
    QCOMPARE(f.fetch.result().playersState, State::NoAnswer);
    QCOMPARE(f.fetch.result().rulesState, State::NoAnswer);
}

void DetailsFetchTest::aRowThatCannotBeAskedGetsNoPacket() {
    // A target that cannot be asked sends nothing and finishes at once, keeping its key.
    Fetch f(Era::Unknown, {7, QStringLiteral("255.255.255.255"), QStringLiteral("27015")});
    QVERIFY(f.sent.isEmpty());
    QVERIFY(f.fetch.isFinished());
    QCOMPARE(f.fetch.result().key, quint64(7));
    QCOMPARE(f.fetch.result().playersState, State::BadAddress);
    QCOMPARE(f.fetch.result().rulesState, State::BadAddress);
}

void DetailsFetchTest::stopForgetsTheFetch() {
    Fetch f;
    f.fetch.stop();
    QVERIFY(!f.fetch.isRunning());
    QCOMPARE(f.fetch.nextWakeNs(), std::nullopt);
    f.reply(playersReply());
    f.runFor(5000);
    // Only the two requests from the constructor went out; after stop, neither replies nor time
    // bring anything, and the fetch never finishes.
    QCOMPARE(f.sent.size(), 2);
    QVERIFY(!f.fetch.isFinished());
    QVERIFY(f.fetch.result().players.isEmpty());
}

// No QApplication is created: the fetch is driven without sockets or an event loop.
QTEST_APPLESS_MAIN(DetailsFetchTest)
#include "tst_detailsfetch.moc"
