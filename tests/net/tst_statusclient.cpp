// SPDX-License-Identifier: GPL-3.0-or-later
// A status check against test servers on 127.0.0.1: what each kind of
// server comes out as, and the pacing, tries, challenges and pings that a
// player's list of hundreds of favourites relies on. Times are exact where
// the check runs on a fake clock; where it runs on the real one, the waits
// are shortened and nothing is timed.

#include "fakewakeclock.h"
#include "net/status/statusclient.h"
#include "teststatusserver.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ServerStatus)

namespace {

using Behaviour = TestStatusServer::Behaviour;
using State = ServerStatus::State;
using Kind = StatusReply::Kind;

// Everything a check reports, in order; one progress step a batch.
struct Collector {
    explicit Collector(StatusClient &client) {
        QObject::connect(&client, &StatusClient::batchReady, [this](const StatusBatch &batch) {
            results.append(batch.statuses);
            batchSizes.append(int(batch.statuses.size()));
            progress.append({batch.done, batch.total});
            finished += batch.finished;
        });
    }
    const ServerStatus *result(quint64 key) const {
        for (const ServerStatus &status : results) {
            if (status.key == key)
                return &status;
        }
        return nullptr;
    }
    QList<ServerStatus> results;
    QList<int> batchSizes;
    QList<std::pair<int, int>> progress;
    int finished = 0;
};

StatusTarget targetFor(quint64 key, const TestStatusServer &server) {
    return {key, QStringLiteral("127.0.0.1"), QString::number(server.port())};
}

// Real time, with tries a third of a second long so that silence is decided
// quickly; loopback answers take well under a millisecond.
StatusClient::Pacing quickPacing() {
    StatusClient::Pacing pacing;
    pacing.waitMs = 300;
    pacing.sendIntervalMs = 1;
    return pacing;
}

std::unique_ptr<TestStatusServer> startServer(Behaviour behaviour,
                                              const TestStatusServer::Details &details = {}) {
    auto server = std::make_unique<TestStatusServer>(behaviour, details);
    if (!server->listen())
        return nullptr;
    return server;
}

// Lets the sockets' events through; on loopback a datagram is there as soon
// as it is sent.
void settle() {
    QTest::qWait(20);
}

} // namespace

class StatusClientTest : public QObject {
    Q_OBJECT
private slots:
    void eachServerBehaviour_data();
    void eachServerBehaviour();
    void aWholeList();
    void rowsThatCannotBeAskedGetNoPacket_data();
    void rowsThatCannotBeAskedGetNoPacket();
    void triesAreAWaitApart();
    void pingRunsFromTheRequestThatGotTheAnswer_data();
    void pingRunsFromTheRequestThatGotTheAnswer();
    void sendsArePacedAndInFlightBounded_data();
    void sendsArePacedAndInFlightBounded();
    void answeredTriesDoNotWakeTheCheck();
    void aTryEndingBeforeTheNextSendIsSeenToAtThatSend();
    void stopEndsTheCheckAndItRunsAgain();
    void stopFromAResultSlot();
    void anEmptyListFinishes();
};

void StatusClientTest::eachServerBehaviour_data() {
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<State>("state");
    QTest::addColumn<Kind>("kind");
    // Requests the server received in all.
    QTest::addColumn<int>("requests");

    QTest::newRow("I") << Behaviour::Info << State::Answering << Kind::Info << 1;
    QTest::newRow("m") << Behaviour::OldInfo << State::Answering << Kind::OldInfo << 1;
    QTest::newRow("m with mod") << Behaviour::OldInfoWithMod << State::Answering << Kind::OldInfo
                                << 1;
    QTest::newRow("m and I: the first")
        << Behaviour::Both << State::Answering << Kind::OldInfo << 1;
    QTest::newRow("challenge") << Behaviour::Challenge << State::Answering << Kind::Info << 2;
    QTest::newRow("endless challenges: five answered")
        << Behaviour::EndlessChallenges << State::BadReply << Kind::Rejected << 6;
    QTest::newRow("silent: three tries")
        << Behaviour::Silent << State::NoAnswer << Kind::Rejected << 3;
    QTest::newRow("second try") << Behaviour::SecondTry << State::Answering << Kind::Info << 2;
    QTest::newRow("truncated") << Behaviour::Truncated << State::BadReply << Kind::Rejected << 1;
    QTest::newRow("garbage") << Behaviour::Garbage << State::BadReply << Kind::Rejected << 1;
    QTest::newRow("split packet") << Behaviour::SplitPacket << State::BadReply << Kind::Rejected
                                  << 1;
    QTest::newRow("answer from another port")
        << Behaviour::OtherPort << State::NoAnswer << Kind::Rejected << 3;
}

void StatusClientTest::eachServerBehaviour() {
    QFETCH(Behaviour, behaviour);
    QFETCH(State, state);
    QFETCH(Kind, kind);
    QFETCH(int, requests);

    TestStatusServer::Details details;
    details.name = "Caf\xc3\xa9 \"quoted\"";
    details.map = "stalkyard";
    details.players = 7;
    details.maxPlayers = 20;
    details.bots = 2;
    details.password = true;
    details.vac = true;
    const auto server = startServer(behaviour, details);
    QVERIFY(server);

    StatusClient client;
    client.setPacing(quickPacing());
    Collector collector(client);
    client.start({targetFor(42, *server)});
    QVERIFY(client.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(collector.finished, 1, 10000);
    QVERIFY(!client.isRunning());

    QCOMPARE(collector.results.size(), 1);
    const ServerStatus &status = collector.results.first();
    QCOMPARE(status.key, 42u);
    QCOMPARE(status.state, state);
    QCOMPARE(status.reply.kind, kind);
    QCOMPARE(status.requests, requests);
    QCOMPARE(server->requests(), requests);
    QCOMPARE(status.pingMicroseconds.has_value(), state == State::Answering);
    QCOMPARE(collector.progress, (QList<std::pair<int, int>>{{1, 1}}));
    if (state == State::Answering) {
        QCOMPARE(status.reply.name, QString::fromUtf8("Caf\xc3\xa9 \"quoted\""));
        QCOMPARE(status.reply.map, QStringLiteral("stalkyard"));
        QCOMPARE(status.reply.game, QStringLiteral("Half-Life"));
        QCOMPARE(status.reply.players, 7);
        QCOMPARE(status.reply.maxPlayers, 20);
        QCOMPARE(status.reply.bots, 2);
        QVERIFY(status.reply.password);
        QCOMPARE(status.reply.vac, std::optional<bool>(true));
        QVERIFY(*status.pingMicroseconds >= 0);
    }
    // What "Remove servers that did not answer" would take.
    QCOMPARE(status.didNotAnswer(), state == State::NoAnswer);
}

// Many rows at once, some sharing a server, one not an address: every row
// gets its own result, and only the silent ones are for removal.
void StatusClientTest::aWholeList() {
    const QList<Behaviour> behaviours{
        Behaviour::Info,    Behaviour::Silent,    Behaviour::OldInfo,   Behaviour::Challenge,
        Behaviour::Garbage, Behaviour::OtherPort, Behaviour::SecondTry, Behaviour::Both};
    std::vector<std::unique_ptr<TestStatusServer>> servers;
    StatusTargets targets;
    for (const Behaviour behaviour : behaviours) {
        for (int i = 0; i < 3; ++i) {
            servers.push_back(startServer(behaviour));
            QVERIFY(servers.back());
            targets.append(targetFor(100 + targets.size(), *servers.back()));
        }
    }
    // The same server written twice, and a row that is no address.
    targets.append(targetFor(500, *servers.front()));
    targets.append({501, QStringLiteral("127.0.0.1"), QStringLiteral("0")});

    StatusClient client;
    StatusClient::Pacing pacing = quickPacing();
    pacing.maxInFlight = 5;
    client.setPacing(pacing);
    Collector collector(client);
    client.start(targets);
    QTRY_COMPARE_WITH_TIMEOUT(collector.finished, 1, 20000);

    QCOMPARE(collector.results.size(), targets.size());
    QList<quint64> removed;
    for (const ServerStatus &status : collector.results) {
        if (status.didNotAnswer())
            removed.append(status.key);
    }
    std::sort(removed.begin(), removed.end());
    QCOMPARE(removed, (QList<quint64>{103, 104, 105, 115, 116, 117}));
    QCOMPARE(collector.result(500)->state, State::Answering);
    QCOMPARE(collector.result(100)->state, State::Answering);
    QCOMPARE(servers.front()->requests(), 1);
    QCOMPARE(collector.result(501)->state, State::BadAddress);
    QCOMPARE(collector.result(112)->state, State::BadReply);
    QCOMPARE(collector.result(118)->state, State::Answering);
    QCOMPARE(collector.result(121)->reply.kind, Kind::OldInfo);

    // Each batch tells how many targets are decided with it, counting every
    // row of a server asked once.
    QCOMPARE(collector.progress.last(), std::make_pair(int(targets.size()), int(targets.size())));
    for (qsizetype i = 1; i < collector.progress.size(); ++i)
        QVERIFY(collector.progress[i].first > collector.progress[i - 1].first);
    QCOMPARE(collector.batchSizes.size(), collector.progress.size());
    int decided = 0;
    for (qsizetype i = 0; i < collector.progress.size(); ++i) {
        decided += collector.batchSizes[i];
        QCOMPARE(collector.progress[i].first, decided);
    }
}

// Only loopback texts here: a row that the check wrongly took for an address
// must still not send anything off this machine.
void StatusClientTest::rowsThatCannotBeAskedGetNoPacket_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("portIsTheServers");
    QTest::addColumn<QString>("port");

    QTest::newRow("port 0") << "127.0.0.1" << false << "0";
    QTest::newRow("port too large") << "127.0.0.1" << false << "65536";
    QTest::newRow("empty port") << "127.0.0.1" << false << "";
    QTest::newRow("group over 255") << "127.0.0.256" << true << "";
    QTest::newRow("three groups") << "127.0.1" << true << "";
    QTest::newRow("space before") << " 127.0.0.1" << true << "";
    QTest::newRow("host name") << "localhost" << true << "";
}

void StatusClientTest::rowsThatCannotBeAskedGetNoPacket() {
    QFETCH(QString, address);
    QFETCH(bool, portIsTheServers);
    QFETCH(QString, port);
    const auto server = startServer(Behaviour::Info);
    QVERIFY(server);
    if (portIsTheServers)
        port = QString::number(server->port());

    StatusClient client;
    client.setPacing(quickPacing());
    Collector collector(client);
    client.start({{7, address, port}, targetFor(8, *server)});
    QTRY_COMPARE_WITH_TIMEOUT(collector.finished, 1, 10000);
    QCOMPARE(collector.result(7)->state, State::BadAddress);
    QCOMPARE(collector.result(7)->requests, 0);
    QCOMPARE(collector.result(8)->state, State::Answering);
    QCOMPARE(server->requests(), 1);
}

void StatusClientTest::triesAreAWaitApart() {
    const auto server = startServer(Behaviour::Silent);
    QVERIFY(server);
    FakeWakeClock clock;
    StatusClient client(&clock);
    Collector collector(client);
    client.start({targetFor(1, *server)});
    QTRY_COMPARE(server->requests(), 1);

    for (int tryNumber = 2; tryNumber <= 3; ++tryNumber) {
        clock.advanceMs(999);
        settle();
        QCOMPARE(server->requests(), tryNumber - 1);
        clock.advanceMs(1);
        QTRY_COMPARE(server->requests(), tryNumber);
    }
    clock.advanceMs(999);
    settle();
    QCOMPARE(collector.results.size(), 0);
    clock.advanceMs(1);
    QTRY_COMPARE(collector.finished, 1);
    QCOMPARE(collector.results.first().state, State::NoAnswer);
    QCOMPARE(server->requests(), 3);
}

// The server's reply leaves 7 ms after the A2S_INFO request it answers came
// in; the old queries that come with it take it no time.
void StatusClientTest::pingRunsFromTheRequestThatGotTheAnswer_data() {
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("requests");
    QTest::newRow("first try") << Behaviour::Info << 1;
    QTest::newRow("second try") << Behaviour::SecondTry << 2;
    QTest::newRow("after a challenge") << Behaviour::Challenge << 2;
}

void StatusClientTest::pingRunsFromTheRequestThatGotTheAnswer() {
    QFETCH(Behaviour, behaviour);
    QFETCH(int, requests);
    const auto server = startServer(behaviour);
    QVERIFY(server);
    FakeWakeClock clock;
    connect(server.get(), &TestStatusServer::requestReceived, &clock,
            [&clock](const QByteArray &request) {
                if (request.startsWith("\xFF\xFF\xFF\xFFTSource Engine Query"))
                    clock.advanceMs(7);
            });
    StatusClient client(&clock);
    Collector collector(client);
    client.start({targetFor(1, *server)});
    if (behaviour == Behaviour::SecondTry) {
        QTRY_COMPARE(server->requests(), 1);
        // To the end of the first try's wait, 7 ms of which the server took.
        clock.advanceMs(1000 - 7);
    } else if (behaviour == Behaviour::Challenge) {
        QTRY_COMPARE(server->requests(), 1);
        // The answer to the challenge goes out with the next batch, 20 ms
        // after the first.
        clock.advanceMs(20 - 7);
    }
    QTRY_COMPARE(collector.finished, 1);
    QCOMPARE(server->requests(), requests);
    QCOMPARE(collector.results.first().state, State::Answering);
    QCOMPARE(collector.results.first().pingMicroseconds, std::optional<qint64>(7000));
}

using Steps = QList<std::pair<int, int>>;

void StatusClientTest::sendsArePacedAndInFlightBounded_data() {
    QTest::addColumn<int>("batch");
    // {ms to move on, servers asked by then}, from the start.
    QTest::addColumn<Steps>("steps");
    // The servers given up, and asked, when the first batch's third tries
    // have waited their second.
    QTest::addColumn<int>("givenUp");
    QTest::addColumn<int>("askedThen");

    QTest::newRow("one every 5 ms")
        << 1 << Steps{{0, 1}, {4, 1}, {1, 2}, {49, 11}, {1, 12}, {500, 20}} << 1 << 21;
    QTest::newRow("four every 20 ms")
        << 4 << Steps{{0, 4}, {19, 4}, {1, 8}, {39, 12}, {1, 16}, {500, 20}} << 4 << 24;
}

// The rate, and no more than 20 servers waiting at a time.
void StatusClientTest::sendsArePacedAndInFlightBounded() {
    QFETCH(int, batch);
    QFETCH(Steps, steps);
    QFETCH(int, givenUp);
    QFETCH(int, askedThen);

    std::vector<std::unique_ptr<TestStatusServer>> servers;
    StatusTargets targets;
    for (int i = 0; i < 25; ++i) {
        servers.push_back(startServer(Behaviour::Silent));
        QVERIFY(servers.back());
        targets.append(targetFor(quint64(i), *servers.back()));
    }
    const auto asked = [&servers] {
        return std::count_if(servers.begin(), servers.end(),
                             [](const auto &server) { return server->requests() > 0; });
    };
    FakeWakeClock clock;
    StatusClient client(&clock);
    // A bound well below the default, so that 25 servers reach it.
    StatusClient::Pacing pacing;
    pacing.maxInFlight = 20;
    pacing.sendIntervalMs = 5;
    pacing.batch = batch;
    client.setPacing(pacing);
    Collector collector(client);
    client.start(targets);
    int elapsedMs = 0;
    for (const auto &[ms, expected] : steps) {
        clock.advanceMs(ms);
        elapsedMs += ms;
        settle();
        QCOMPARE(asked(), expected);
    }
    QCOMPARE(collector.results.size(), 0);

    // The first batch is given up after its third try has waited its
    // second, and the next servers take its places.
    clock.advanceMs(3000 - elapsedMs);
    QTRY_COMPARE(collector.results.size(), givenUp);
    QTRY_COMPARE(asked(), askedThen);
}

// A waking event loop costs more than the check's work at it: the check
// asks to be woken only when a send is due or a try still waiting runs out.
void StatusClientTest::answeredTriesDoNotWakeTheCheck() {
    const auto answering = startServer(Behaviour::Info);
    const auto silent = startServer(Behaviour::Silent);
    QVERIFY(answering && silent);
    FakeWakeClock clock;
    const qint64 startNs = clock.nowNs();
    StatusClient client(&clock);
    // One request a send, so that the two tries end 5 ms apart.
    StatusClient::Pacing pacing;
    pacing.batch = 1;
    client.setPacing(pacing);
    Collector collector(client);
    client.start({targetFor(1, *answering), targetFor(2, *silent)});
    QTRY_COMPARE(collector.results.size(), 1);
    clock.advanceMs(5);
    QTRY_COMPARE(silent->requests(), 1);
    settle();
    // Not at the answered server's deadline, 1000 ms after its request.
    QCOMPARE(clock.pendingWake(), std::optional<qint64>(startNs + 1005 * 1'000'000));
    clock.advanceMs(3000);
    QTRY_COMPARE(collector.finished, 1);
    QCOMPARE(collector.result(2)->state, State::NoAnswer);
}

// While requests wait for their turn, a try that runs out between two sends
// is seen to at the next one, where its retry goes out as it would anyway.
void StatusClientTest::aTryEndingBeforeTheNextSendIsSeenToAtThatSend() {
    std::vector<std::unique_ptr<TestStatusServer>> servers;
    StatusTargets targets;
    for (int i = 0; i < 5; ++i) {
        servers.push_back(startServer(Behaviour::Silent));
        QVERIFY(servers.back());
        targets.append(targetFor(quint64(i), *servers.back()));
    }
    FakeWakeClock clock;
    const qint64 startNs = clock.nowNs();
    StatusClient client(&clock);
    StatusClient::Pacing pacing;
    pacing.sendIntervalMs = 300;
    pacing.batch = 1;
    client.setPacing(pacing);
    Collector collector(client);
    client.start(targets);
    QTRY_COMPARE(servers[0]->requests(), 1);
    // Sends at 0, 300, 600 and 900 ms; the first try runs out at 1000.
    clock.advanceMs(900);
    QTRY_COMPARE(servers[3]->requests(), 1);
    settle();
    QCOMPARE(clock.pendingWake(), std::optional<qint64>(startNs + 1200 * 1'000'000));
    // At 1200 ms the retry goes before the server not yet asked.
    clock.advanceMs(300);
    QTRY_COMPARE(servers[0]->requests(), 2);
    settle();
    QCOMPARE(servers[4]->requests(), 0);
    // The second server's try runs out at 1300; its retry goes at 1500.
    clock.advanceMs(299);
    settle();
    QCOMPARE(servers[1]->requests(), 1);
    clock.advanceMs(1);
    QTRY_COMPARE(servers[1]->requests(), 2);
    QCOMPARE(servers[4]->requests(), 0);
    QCOMPARE(collector.results.size(), 0);
}

void StatusClientTest::stopEndsTheCheckAndItRunsAgain() {
    const auto silent = startServer(Behaviour::Silent);
    const auto answering = startServer(Behaviour::Info);
    QVERIFY(silent && answering);
    FakeWakeClock clock;
    StatusClient client(&clock);
    Collector collector(client);
    client.start({targetFor(1, *silent)});
    QTRY_COMPARE(silent->requests(), 1);
    client.stop();
    QVERIFY(!client.isRunning());
    clock.advanceMs(5000);
    settle();
    QCOMPARE(silent->requests(), 1);
    QCOMPARE(collector.results.size(), 0);
    QCOMPARE(collector.finished, 0);

    client.start({targetFor(1, *silent), targetFor(2, *answering)});
    settle();
    clock.advanceMs(5);
    QTRY_COMPARE(collector.results.size(), 1);
    QCOMPARE(collector.results.first().key, 2u);
    QCOMPARE(collector.results.first().requests, 1);
    clock.advanceMs(3000);
    QTRY_COMPARE(collector.finished, 1);
    QCOMPARE(collector.result(1)->state, State::NoAnswer);
    QCOMPARE(collector.result(1)->requests, 3);
    QTRY_COMPARE(silent->requests(), 4);
}

// A window may stop the check in answer to a result; nothing more comes,
// and nothing more is sent.
void StatusClientTest::stopFromAResultSlot() {
    const auto first = startServer(Behaviour::Info);
    const auto second = startServer(Behaviour::Info);
    QVERIFY(first && second);
    FakeWakeClock clock;
    StatusClient client(&clock);
    // One server a send, so that the second is asked 5 ms after the first.
    StatusClient::Pacing pacing;
    pacing.batch = 1;
    client.setPacing(pacing);
    int batches = 0;
    connect(&client, &StatusClient::batchReady, &client, [&] {
        ++batches;
        client.stop();
    });
    Collector collector(client);
    client.start({targetFor(1, *first), targetFor(1, *first), targetFor(2, *second)});
    QTRY_COMPARE(batches, 1);
    // Both rows of the first server came in the one batch.
    QCOMPARE(collector.results.size(), 2);
    QVERIFY(!client.isRunning());
    clock.advanceMs(5000);
    settle();
    QCOMPARE(batches, 1);
    QCOMPARE(second->requests(), 0);
    QCOMPARE(collector.finished, 0);
}

void StatusClientTest::anEmptyListFinishes() {
    StatusClient client;
    Collector collector(client);
    client.start({});
    QCOMPARE(collector.finished, 0);
    QTRY_COMPARE(collector.finished, 1);
    QCOMPARE(collector.results.size(), 0);
}

QTEST_GUILESS_MAIN(StatusClientTest)
#include "tst_statusclient.moc"
