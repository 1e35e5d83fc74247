// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a status check without a socket: the time is what the test
// says, and the replies are bytes handed in as if they had come from the
// server's address. Every try asks three questions, so that servers of the
// game's first years, which know only "details" and "infostring", are
// answered like current ones; the first whole reply decides the server.

#include "net/status/statusscheduler.h"

#include <QTest>

Q_DECLARE_METATYPE(ServerStatus::State)
Q_DECLARE_METATYPE(StatusReply::Kind)

namespace {

using State = ServerStatus::State;
using Kind = StatusReply::Kind;
using Outgoing = StatusScheduler::Outgoing;

constexpr qint64 kMs = 1'000'000;
// Any start will do; not zero, so that a time taken for "unset" shows.
constexpr qint64 kStart = 5'000 * kMs;
constexpr quint32 kServer = 0x7F000001; // 127.0.0.1
constexpr quint16 kPort = 27015;

const QByteArray kHeader = QByteArray::fromHex("FFFFFFFF");
const QByteArray kInfoRequest = kHeader + QByteArray("TSource Engine Query", 20) + '\0';
const QByteArray kDetails = kHeader + QByteArray("details", 7) + '\0';
const QByteArray kInfoString = kHeader + QByteArray("infostring", 10) + '\0';

QByteArray text(const char *bytes) {
    return QByteArray(bytes) + '\0';
}

// The three replies, written here from the protocols' descriptions, each
// with a name of its own so that a test sees which one decided.
QByteArray infoReply(const char *name = "Current") {
    return kHeader + 'I' + char(48) + text(name) + text("crossfire") + text("valve") +
           text("Half-Life") +
           QByteArray::fromHex("4600"
                               "0310"
                               "01"
                               "64"
                               "6c"
                               "00"
                               "01") +
           text("1.1.2.7/Stdio");
}

QByteArray oldInfoReply(const char *name = "Details") {
    return kHeader + 'm' + text("127.0.0.1:27015") + text(name) + text("crossfire") +
           text("valve") + text("Half-Life") +
           QByteArray::fromHex("03102e"
                               "44"
                               "57"
                               "00"
                               "00");
}

QByteArray infoStringReply(const char *name = "Info string") {
    const QByteArray info =
        QByteArray("\\protocol\\46\\players\\3\\max\\16\\hostname\\") + name + "\\map\\crossfire";
    return kHeader + text("infostringresponse") + info + '\0';
}

QByteArray challengeReply(quint32 challenge) {
    QByteArray packet = kHeader + 'A';
    for (int i = 0; i < 4; ++i)
        packet += char((challenge >> (8 * i)) & 0xFF);
    return packet;
}

QByteArray replyOfKind(Kind kind) {
    switch (kind) {
    case Kind::Info:
        return infoReply();
    case Kind::OldInfo:
        return oldInfoReply();
    case Kind::InfoString:
        return infoStringReply();
    default:
        return {};
    }
}

StatusTarget target(quint64 key, quint32 ipv4 = kServer, quint16 port = kPort) {
    return {key,
            QStringLiteral("%1.%2.%3.%4")
                .arg(ipv4 >> 24)
                .arg((ipv4 >> 16) & 0xFF)
                .arg((ipv4 >> 8) & 0xFF)
                .arg(ipv4 & 0xFF),
            QString::number(port)};
}

// A scheduler driven by the test's own time: each step moves the time on and
// keeps what was sent.
struct Check {
    explicit Check(const StatusTargets &targets, StatusScheduler::Pacing pacing = {}) {
        scheduler.start(targets, pacing, now);
        step(0);
    }
    // Moves the time on by `ms` and lets the scheduler do what is due.
    void step(qint64 ms) {
        now += ms * kMs;
        std::vector<Outgoing> out;
        scheduler.advance(now, out);
        sent.insert(sent.end(), out.begin(), out.end());
        lastSent = std::move(out);
        const QList<ServerStatus> taken = scheduler.takeResults();
        results.append(taken);
    }
    // Moves on to each wake-up the scheduler asks for, up to `ms` from now.
    void runFor(qint64 ms) {
        const qint64 end = now + ms * kMs;
        while (const std::optional<qint64> wake = scheduler.nextWakeNs()) {
            if (*wake > end)
                break;
            step((std::max(*wake, now) - now) / kMs);
        }
        step((end - now) / kMs);
    }
    void reply(const QByteArray &packet, quint32 ipv4 = kServer, quint16 port = kPort) {
        scheduler.receive(ipv4, port, packet, now);
        results.append(scheduler.takeResults());
    }
    // What went to one server, in order.
    QList<QByteArray> sentTo(quint32 ipv4 = kServer, quint16 port = kPort) const {
        QList<QByteArray> packets;
        for (const Outgoing &datagram : sent) {
            if (datagram.ipv4 == ipv4 && datagram.port == port)
                packets.append(datagram.packet);
        }
        return packets;
    }

    qint64 now = kStart;
    StatusScheduler scheduler;
    std::vector<Outgoing> sent;
    std::vector<Outgoing> lastSent;
    QList<ServerStatus> results;
};

QList<QByteArray> oneTry(const QByteArray &infoRequest = kInfoRequest) {
    return {infoRequest, kDetails, kInfoString};
}

} // namespace

class StatusSchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void everyTryAsksTheThreeQuestions();
    void aServerOfAnyEraAnswers_data();
    void aServerOfAnyEraAnswers();
    void theFirstWholeReplyWins_data();
    void theFirstWholeReplyWins();
    void aBadPacketBeforeAGoodReplyIsForgiven();
    void pingRunsFromTheLatestTry();
    void aChallengedTryAsksAllThreeAgain();
    void aTryIsOneStepOfThePacing();
    void repliesFromElsewhereAreDropped();
    void rowsThatCannotBeAskedAreDecidedAtOnce();
    void stopForgetsTheCheck();
};

void StatusSchedulerTest::everyTryAsksTheThreeQuestions() {
    Check check({target(1)});
    QCOMPARE(check.sentTo(), oneTry());
    // Nothing more until the try's second is over.
    check.runFor(999);
    QCOMPARE(check.sentTo().size(), 3);
    check.runFor(1);
    QCOMPARE(check.sentTo(), oneTry() + oneTry());
    check.runFor(2000);
    QCOMPARE(check.sentTo(), oneTry() + oneTry() + oneTry());
    QCOMPARE(check.results.size(), 1);
    QCOMPARE(check.results.first().state, State::NoAnswer);
    // Tries, not datagrams: three of them, as before the old questions came.
    QCOMPARE(check.results.first().requests, 3);
    QVERIFY(check.scheduler.isFinished());
    QCOMPARE(check.scheduler.nextWakeNs(), std::nullopt);
}

// A server that answers any one of the three questions is answering, on
// whichever try it answers.
void StatusSchedulerTest::aServerOfAnyEraAnswers_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("name");
    QTest::newRow("A2S_INFO") << infoReply() << Kind::Info << 48 << "Current";
    QTest::newRow("details") << oldInfoReply() << Kind::OldInfo << 46 << "Details";
    QTest::newRow("infostring") << infoStringReply() << Kind::InfoString << 46 << "Info string";
}

void StatusSchedulerTest::aServerOfAnyEraAnswers() {
    QFETCH(QByteArray, reply);
    QFETCH(Kind, kind);
    QFETCH(int, protocol);
    QFETCH(QString, name);
    for (int answeredTry = 1; answeredTry <= 3; ++answeredTry) {
        Check check({target(1)});
        check.runFor(1000 * (answeredTry - 1));
        check.reply(reply);
        QCOMPARE(check.results.size(), 1);
        const ServerStatus &status = check.results.first();
        QCOMPARE(status.state, State::Answering);
        QCOMPARE(status.didNotAnswer(), false);
        QCOMPARE(status.reply.kind, kind);
        QCOMPARE(status.reply.protocol, protocol);
        QCOMPARE(status.reply.name, name);
        QCOMPARE(status.requests, answeredTry);
        QCOMPARE(check.sentTo().size(), 3 * answeredTry);
        QVERIFY(check.scheduler.isFinished());
    }
}

// Whatever came first decides; the replies after it, of any kind, change
// nothing, and nothing more is sent.
void StatusSchedulerTest::theFirstWholeReplyWins_data() {
    QTest::addColumn<QList<Kind>>("order");
    QTest::newRow("I, m, info string") << QList<Kind>{Kind::Info, Kind::OldInfo, Kind::InfoString};
    QTest::newRow("m, I") << QList<Kind>{Kind::OldInfo, Kind::Info};
    QTest::newRow("info string, I, m") << QList<Kind>{Kind::InfoString, Kind::Info, Kind::OldInfo};
    QTest::newRow("info string, m") << QList<Kind>{Kind::InfoString, Kind::OldInfo};
}

void StatusSchedulerTest::theFirstWholeReplyWins() {
    QFETCH(QList<Kind>, order);
    Check check({target(1), target(2)});
    check.step(3);
    check.reply(replyOfKind(order.first()));
    QCOMPARE(check.results.size(), 2);
    const QList<ServerStatus> decided = check.results;
    QCOMPARE(decided.first().reply.kind, order.first());
    QCOMPARE(decided.first().pingMicroseconds, std::optional<qint64>(3000));

    for (const Kind later : order.mid(1)) {
        check.step(1);
        check.reply(replyOfKind(later));
    }
    check.runFor(5000);
    QCOMPARE(check.results.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(check.results[i].key, quint64(i + 1));
        QCOMPARE(check.results[i].reply.kind, order.first());
        QCOMPARE(check.results[i].pingMicroseconds, std::optional<qint64>(3000));
        QCOMPARE(check.results[i].requests, 1);
    }
    QCOMPARE(check.scheduler.done(), 2);
    QCOMPARE(check.sentTo(), oneTry());
}

void StatusSchedulerTest::aBadPacketBeforeAGoodReplyIsForgiven() {
    Check answered({target(1)});
    answered.reply(kHeader + "print\nUnknown command\n");
    answered.step(10);
    QCOMPARE(answered.results.size(), 0);
    answered.reply(infoStringReply());
    QCOMPARE(answered.results.size(), 1);
    QCOMPARE(answered.results.first().state, State::Answering);

    // Alone, it is a bad reply at the end of the try: a living server.
    Check bad({target(1)});
    bad.reply(kHeader + "print\nUnknown command\n");
    bad.runFor(999);
    QCOMPARE(bad.results.size(), 0);
    bad.runFor(1);
    QCOMPARE(bad.results.size(), 1);
    QCOMPARE(bad.results.first().state, State::BadReply);
    QCOMPARE(bad.results.first().didNotAnswer(), false);
    QCOMPARE(bad.sentTo().size(), 3);
}

// A reply late for its try, coming after the next try went out, is timed
// from that next try: the latest request sent to the server.
void StatusSchedulerTest::pingRunsFromTheLatestTry() {
    Check check({target(1)});
    check.runFor(1000);
    QCOMPARE(check.sentTo().size(), 6);
    check.step(7);
    check.reply(oldInfoReply());
    QCOMPARE(check.results.size(), 1);
    QCOMPARE(check.results.first().pingMicroseconds, std::optional<qint64>(7000));
    QCOMPARE(check.results.first().requests, 2);
}

void StatusSchedulerTest::aChallengedTryAsksAllThreeAgain() {
    StatusScheduler::Pacing pacing;
    Check check({target(1)}, pacing);
    check.step(2);
    check.reply(challengeReply(0x12345678));
    // The answer goes with the next batch, 20 ms after the first.
    check.step(17);
    QCOMPARE(check.sentTo().size(), 3);
    check.step(1);
    const QByteArray challenged = kInfoRequest + QByteArray::fromHex("78563412");
    QCOMPARE(check.sentTo(), oneTry() + oneTry(challenged));
    // The tries start again with the challenge: three more before silence.
    check.runFor(3000);
    QCOMPARE(check.sentTo(),
             oneTry() + oneTry(challenged) + oneTry(challenged) + oneTry(challenged));
    QCOMPARE(check.results.size(), 1);
    QCOMPARE(check.results.first().state, State::NoAnswer);
    QCOMPARE(check.results.first().requests, 4);
}

// The pacing counts tries: four servers every 20 ms, three datagrams each.
void StatusSchedulerTest::aTryIsOneStepOfThePacing() {
    StatusTargets targets;
    for (quint16 i = 0; i < 10; ++i)
        targets.append(target(i, kServer, quint16(27000 + i)));
    Check check(targets);
    QCOMPARE(check.sent.size(), std::size_t(12));
    check.step(19);
    QCOMPARE(check.sent.size(), std::size_t(12));
    check.step(1);
    QCOMPARE(check.sent.size(), std::size_t(24));
    check.step(20);
    QCOMPARE(check.sent.size(), std::size_t(30));
    for (quint16 i = 0; i < 10; ++i)
        QCOMPARE(check.sentTo(kServer, quint16(27000 + i)), oneTry());
}

void StatusSchedulerTest::repliesFromElsewhereAreDropped() {
    Check check({target(1)});
    check.reply(infoReply(), kServer, kPort + 1);
    check.reply(infoReply(), kServer + 1, kPort);
    check.runFor(3000);
    QCOMPARE(check.results.size(), 1);
    QCOMPARE(check.results.first().state, State::NoAnswer);
}

void StatusSchedulerTest::rowsThatCannotBeAskedAreDecidedAtOnce() {
    StatusScheduler scheduler;
    scheduler.start({{1, QStringLiteral("localhost"), QStringLiteral("27015")},
                     {2, QStringLiteral("127.0.0.1"), QStringLiteral("0")}},
                    {}, kStart);
    QCOMPARE(scheduler.done(), 2);
    QVERIFY(scheduler.isFinished());
    const QList<ServerStatus> results = scheduler.takeResults();
    QCOMPARE(results.size(), 2);
    for (const ServerStatus &status : results) {
        QCOMPARE(status.state, State::BadAddress);
        QCOMPARE(status.requests, 0);
    }
    std::vector<Outgoing> out;
    scheduler.advance(kStart, out);
    QVERIFY(out.empty());
}

void StatusSchedulerTest::stopForgetsTheCheck() {
    Check check({target(1), target(2, kServer, kPort + 1)});
    check.scheduler.stop();
    QVERIFY(!check.scheduler.isRunning());
    check.reply(infoReply());
    check.step(5000);
    QCOMPARE(check.results.size(), 0);
    QCOMPARE(check.sent.size(), std::size_t(6));
    QCOMPARE(check.scheduler.nextWakeNs(), std::nullopt);
}

QTEST_APPLESS_MAIN(StatusSchedulerTest)
#include "tst_statusscheduler.moc"
