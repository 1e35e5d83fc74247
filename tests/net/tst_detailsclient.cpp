// SPDX-License-Identifier: GPL-3.0-or-later
// Asking one test server on 127.0.0.1 for its players and rules, on a clock
// whose time moves only when the test says: what each kind of server comes
// out as, how many requests it took, and that a fetch replaced by another
// tells nothing.

#include "fakewakeclock.h"
#include "net/status/detailsclient.h"
#include "teststatusserver.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ServerDetails::State)
Q_DECLARE_METATYPE(DetailsFetch::Era)
Q_DECLARE_METATYPE(ServerDetails)

namespace {

using Behaviour = TestStatusServer::Behaviour;
using State = ServerDetails::State;
using Era = DetailsFetch::Era;

std::unique_ptr<TestStatusServer> startServer(Behaviour behaviour,
                                              const TestStatusServer::Details &details = {}) {
    auto server = std::make_unique<TestStatusServer>(behaviour, details);
    if (!server->listen())
        return nullptr;
    return server;
}

StatusTarget targetFor(quint64 key, const TestStatusServer &server) {
    return {key, QStringLiteral("127.0.0.1"), QString::number(server.port())};
}

// Lets the sockets' events through; on loopback a datagram is there as soon
// as it is sent.
void settle() {
    QTest::qWait(20);
}

} // namespace

class DetailsClientTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eachServerBehaviour_data();
    void eachServerBehaviour();
    void whatTheServerSaysIsWhatComes();
    void aNewFetchReplacesTheOldOne();
    void stopTellsNothing();
};

void DetailsClientTest::initTestCase() {
    qRegisterMetaType<ServerDetails>();
}

void DetailsClientTest::eachServerBehaviour_data() {
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<Era>("era");
    QTest::addColumn<State>("players");
    QTest::addColumn<State>("rules");
    QTest::addColumn<int>("ruleCount");
    // Players and rules requests the server received; -1 where it depends
    // on which reply the socket hands over first.
    QTest::addColumn<int>("requests");

    // The defaults, and the split behaviours' 120 more.
    const int rules = 5;
    const int splitRules = 5 + 120;
    QTest::newRow("current, behind a challenge")
        << Behaviour::Info << Era::Current << State::Read << State::Read << rules << 4;
    QTest::newRow("challenged status too")
        << Behaviour::Challenge << Era::Current << State::Read << State::Read << rules << 4;
    QTest::newRow("first era, words only")
        << Behaviour::OldDetails << Era::First << State::Read << State::Read << rules << 2;
    QTest::newRow("first era, info string")
        << Behaviour::OldInfoString << Era::First << State::Read << State::Read << rules << 2;
    QTest::newRow("years between, either form")
        << Behaviour::OldInfo << Era::Unknown << State::Read << State::Read << rules << -1;
    QTest::newRow("first era, asked in both forms")
        << Behaviour::OldBoth << Era::Unknown << State::Read << State::Read << rules << -1;
    QTest::newRow("split rules, in order")
        << Behaviour::SplitRules << Era::Current << State::Read << State::Read << splitRules << 4;
    QTest::newRow("split rules, last part first") << Behaviour::SplitRulesReversed << Era::Current
                                                  << State::Read << State::Read << splitRules << 4;
    // Two requests, the challenged try, and two more tries for the rules.
    QTest::newRow("split rules, a part missing") << Behaviour::SplitRulesMissingPart << Era::Current
                                                 << State::Read << State::Incomplete << 0 << 6;
    QTest::newRow("split rules, a wrong id") << Behaviour::SplitRulesWrongId << Era::Current
                                             << State::Read << State::Incomplete << 0 << 6;
    QTest::newRow("split rules, compressed") << Behaviour::SplitRulesCompressed << Era::Current
                                             << State::Read << State::BadReply << 0 << 4;
    QTest::newRow("silent: three tries")
        << Behaviour::Silent << Era::Current << State::NoAnswer << State::NoAnswer << 0 << 6;
    QTest::newRow("keeps them to itself")
        << Behaviour::InfoOnly << Era::Current << State::NoAnswer << State::NoAnswer << 0 << 6;
    QTest::newRow("asked in the wrong era's form")
        << Behaviour::OldDetails << Era::Current << State::NoAnswer << State::NoAnswer << 0 << 6;
    QTest::newRow("answers from another port")
        << Behaviour::OtherPort << Era::Current << State::NoAnswer << State::NoAnswer << 0 << 6;
    QTest::newRow("second try") << Behaviour::SecondTry << Era::Current << State::Read
                                << State::Read << rules << 6;
    QTest::newRow("garbage") << Behaviour::Garbage << Era::Current << State::BadReply
                             << State::BadReply << 0 << 2;
    QTest::newRow("cut short") << Behaviour::Truncated << Era::Current << State::BadReply
                               << State::BadReply << 0 << 4;
    // Both requests of a try are challenged anew; the sixth challenge ends
    // it, after two or more tries as the socket hands them over.
    QTest::newRow("endless challenges") << Behaviour::EndlessChallenges << Era::Current
                                        << State::BadReply << State::BadReply << 0 << -1;
}

void DetailsClientTest::eachServerBehaviour() {
    QFETCH(Behaviour, behaviour);
    QFETCH(Era, era);
    QFETCH(State, players);
    QFETCH(State, rules);
    QFETCH(int, ruleCount);
    QFETCH(int, requests);

    const auto server = startServer(behaviour);
    QVERIFY(server);
    FakeWakeClock clock;
    DetailsClient client(&clock);
    QSignalSpy finished(&client, &DetailsClient::finished);
    client.start(targetFor(7, *server), era);
    QVERIFY(client.isRunning());
    QVERIFY(finished.isEmpty());
    // Each try waits its second on the fake clock; the answers come in
    // between.
    for (int step = 0; step < 40 && finished.isEmpty(); ++step) {
        settle();
        if (finished.isEmpty())
            clock.advanceMs(250);
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY(!client.isRunning());
    const auto details = finished.first().first().value<ServerDetails>();
    QCOMPARE(details.key, quint64(7));
    QCOMPARE(details.playersState, players);
    QCOMPARE(details.rulesState, rules);
    QCOMPARE(details.rules.size(), ruleCount);
    QCOMPARE(details.players.size(), players == State::Read ? 3 : 0);
    if (requests >= 0)
        QCOMPARE(server->detailsRequests(), requests);
    // Nothing more goes out once the fetch is over.
    const int asked = server->detailsRequests();
    clock.advanceMs(5000);
    settle();
    QCOMPARE(server->detailsRequests(), asked);
}

// Names, scores, times and rules as the server was told to give them,
// the time in whole seconds.
void DetailsClientTest::whatTheServerSaysIsWhatComes() {
    TestStatusServer::Details details;
    details.playerList = {
        {"Caf\xc3\xa9 \"quoted\"", 7, 59.9f}, {"\x93tabs\t\x94", -1, 3600.0f}, {"", 0, 0.0f}};
    details.ruleList = {{"mp_timelimit", "30"}, {"sv_contact", "admin\x01@example.invalid"}};
    const auto server = startServer(Behaviour::Info, details);
    QVERIFY(server);
    FakeWakeClock clock;
    DetailsClient client(&clock);
    QSignalSpy finished(&client, &DetailsClient::finished);
    client.start(targetFor(1, *server), Era::Current);
    QTRY_COMPARE(finished.size(), 1);
    const auto got = finished.first().first().value<ServerDetails>();
    QCOMPARE(got.players,
             (QList<PlayerEntry>{{1, QString::fromUtf8("Caf\xc3\xa9 \"quoted\""), 7, 59},
                                 {2, QString::fromUtf8("\xe2\x80\x9ctabs \xe2\x80\x9d"), -1, 3600},
                                 {3, QString(), 0, 0}}));
    QCOMPARE(got.rules, (QList<RuleEntry>{{QStringLiteral("mp_timelimit"), QStringLiteral("30")},
                                          {QStringLiteral("sv_contact"),
                                           QStringLiteral("admin @example.invalid")}}));
}

// Only the latest server is asked: the first fetch ends at once, sends no
// more, and its answers tell nothing.
void DetailsClientTest::aNewFetchReplacesTheOldOne() {
    const auto first = startServer(Behaviour::Silent);
    const auto second = startServer(Behaviour::Info);
    QVERIFY(first && second);
    FakeWakeClock clock;
    DetailsClient client(&clock);
    QSignalSpy finished(&client, &DetailsClient::finished);
    client.start(targetFor(1, *first), Era::Current);
    QTRY_COMPARE(first->detailsRequests(), 2);
    client.start(targetFor(2, *second), Era::Current);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<ServerDetails>().key, quint64(2));
    clock.advanceMs(5000);
    settle();
    QCOMPARE(first->detailsRequests(), 2);
    QCOMPARE(finished.size(), 1);
}

void DetailsClientTest::stopTellsNothing() {
    const auto server = startServer(Behaviour::Info);
    QVERIFY(server);
    FakeWakeClock clock;
    DetailsClient client(&clock);
    QSignalSpy finished(&client, &DetailsClient::finished);
    client.start(targetFor(1, *server), Era::Current);
    client.stop();
    QVERIFY(!client.isRunning());
    clock.advanceMs(5000);
    settle();
    QCOMPARE(server->detailsRequests(), 0);
    QVERIFY(finished.isEmpty());
}

QTEST_MAIN(DetailsClientTest)
#include "tst_detailsclient.moc"
