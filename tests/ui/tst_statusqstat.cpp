// SPDX-License-Identifier: GPL-3.0-or-later
// The status test server speaks the real protocol, not only our reading of
// it: QStat (quakestat), a client written elsewhere, asks the queryserver
// program on 127.0.0.1 and must read what the server was told to say.
//
// The servers of the game's first years are asked as QStat asks them:
// "details" with -hls and "infostring" with -hlqs (a query type that QStat's
// own configuration file defines, so that file is read for it).
//
// Players and rules are read by both QStat (-P -R) and the program's own
// DetailsClient from the same server, and must come out the same: names,
// scores and whole seconds, and the server's rules in order after the ones
// QStat makes up from the status reply.
//
// Allowed for, as QStat 2.17 behaves: given an 'm' and an 'I' reply it reads
// both, the rules of the first and then of the second (the test server gives
// the same fields in each); on an 'm' reply without the mod block it reads
// VAC and bots one byte off, so those two are not compared there; only -nnx
// with -raw leaves name bytes above 0x7F as they came; with -hls it leaves
// out a server's rule named like one it makes up itself (sv_password), so
// the rules given here are named otherwise.

#include "net/status/detailsclient.h"
#include "net/status/replytext.h"
#include "net/status/statuspackets.h"

#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char kDelimiter = '\t';

struct Server {
    QProcess process;
    QByteArray port;

    ~Server() {
        process.kill();
        process.waitForFinished(5000);
    }
};

} // namespace

class StatusQStatTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qstatReadsWhatTheServerSays_data();
    void qstatReadsWhatTheServerSays();
    void qstatReadsTheOldServers_data();
    void qstatReadsTheOldServers();
    void qstatTimesOutOnSilence();
    void qstatReadsThePlayersAndRulesWeRead_data();
    void qstatReadsThePlayersAndRulesWeRead();

private:
    bool startServer(Server &server, const QStringList &arguments);
    QList<QByteArray> askQStat(const QByteArray &port, bool rules,
                               const QString &type = QStringLiteral("-a2s"), bool players = false);

    QString m_quakestat;
};

void StatusQStatTest::initTestCase() {
#ifdef Q_OS_WIN
    QSKIP("QStat is a program of the build machine, not of Windows: its check of the test "
          "server runs in the Linux suite");
#endif
    m_quakestat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    QVERIFY2(!m_quakestat.isEmpty(),
             "quakestat not found: install the qstat package (scripts/setup.sh does)");
}

bool StatusQStatTest::startServer(Server &server, const QStringList &arguments) {
    server.process.start(QStringLiteral(TALLOWMERE_QUERYSERVER), arguments);
    if (!server.process.waitForStarted(10000))
        return false;
    while (!server.process.canReadLine()) {
        if (!server.process.waitForReadyRead(10000))
            return false;
    }
    const QByteArray line = server.process.readLine().trimmed();
    if (!line.startsWith("port "))
        return false;
    server.port = line.mid(5);
    return true;
}

// The lines QStat prints in raw mode, fields apart, for a query of `type`.
QList<QByteArray> StatusQStatTest::askQStat(const QByteArray &port, bool rules, const QString &type,
                                            bool players) {
    QProcess qstat;
    QStringList arguments;
    // -hlqs is defined in QStat's configuration file, and only there; the
    // system's file is read, never the user's.
    QTemporaryDir home;
    if (type == QLatin1String("-hlqs")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QSTAT_CONFIG"));
        environment.insert(QStringLiteral("HOME"), home.path());
        qstat.setProcessEnvironment(environment);
    } else {
        arguments << QStringLiteral("-nocfg");
    }
    arguments << QStringList{type,
                             QStringLiteral("127.0.0.1:") + QString::fromLatin1(port),
                             QStringLiteral("-srcip"),
                             QStringLiteral("127.0.0.1"),
                             QStringLiteral("-nnx"),
                             QStringLiteral("-raw"),
                             QString(QLatin1Char(kDelimiter)),
                             QStringLiteral("-retry"),
                             QStringLiteral("3"),
                             QStringLiteral("-interval"),
                             QStringLiteral("0.5")};
    if (rules)
        arguments << QStringLiteral("-R");
    if (players)
        arguments << QStringLiteral("-P");
    qstat.start(m_quakestat, arguments);
    if (!qstat.waitForFinished(30000)) {
        qstat.kill();
        qstat.waitForFinished();
        return {};
    }
    QList<QByteArray> lines;
    for (const QByteArray &line : qstat.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

void StatusQStatTest::qstatReadsWhatTheServerSays_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("maxPlayers");
    QTest::addColumn<int>("bots");
    QTest::addColumn<bool>("password");
    // Which reply QStat took, told by its "version" rule: 'I' gives the
    // version text, 'm' the protocol number.
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("vacAndBotsAsSent");

    const QByteArray utf8 = "Caf\xc3\xa9 \xe2\x98\x85 [EU]";
    const QByteArray codePage = "\x93Quoted\x94 \xe9t\xe9 \x81\x9d";
    QTest::newRow("I") << "info" << utf8 << "de_dust2" << 7 << 20 << 2 << false
                       << QByteArray("1.1.2.7/Stdio") << true;
    QTest::newRow("I, code-page name, password")
        << "info" << codePage << "crossfire" << 0 << 32 << 0 << true << QByteArray("1.1.2.7/Stdio")
        << true;
    QTest::newRow("m") << "old" << utf8 << "stalkyard" << 5 << 16 << 1 << false << QByteArray("48")
                       << false;
    QTest::newRow("m with mod block") << "old-mod" << codePage << "op4_bootcamp" << 12 << 24 << 3
                                      << true << QByteArray("48") << true;
    QTest::newRow("m and I: the first one")
        << "both" << utf8 << "bounce" << 1 << 8 << 0 << false << QByteArray("48") << false;
    QTest::newRow("challenge, then I") << "challenge" << utf8 << "datacore" << 9 << 12 << 4 << false
                                       << QByteArray("1.1.2.7/Stdio") << true;
}

void StatusQStatTest::qstatReadsWhatTheServerSays() {
    QFETCH(QString, behaviour);
    QFETCH(QByteArray, name);
    QFETCH(QString, map);
    QFETCH(int, players);
    QFETCH(int, maxPlayers);
    QFETCH(int, bots);
    QFETCH(bool, password);
    QFETCH(QByteArray, version);
    QFETCH(bool, vacAndBotsAsSent);

    Server server;
    QStringList arguments{QStringLiteral("--behaviour"),   behaviour,
                          QStringLiteral("--name-hex"),    QString::fromLatin1(name.toHex()),
                          QStringLiteral("--map"),         map,
                          QStringLiteral("--players"),     QString::number(players),
                          QStringLiteral("--max-players"), QString::number(maxPlayers),
                          QStringLiteral("--bots"),        QString::number(bots)};
    if (password)
        arguments << QStringLiteral("--password");
    QVERIFY(startServer(server, arguments));

    const QList<QByteArray> lines = askQStat(server.port, true);
    QCOMPARE(lines.size(), 2);
    const QList<QByteArray> fields = lines[0].split(kDelimiter);
    QVERIFY2(fields.size() >= 6, lines[0].constData());
    QCOMPARE(fields[0], QByteArray("A2S"));
    QCOMPARE(fields[1], "127.0.0.1:" + server.port);
    QCOMPARE(fields[2].toHex(' '), name.toHex(' '));
    QCOMPARE(fields[3], map.toUtf8());
    QCOMPARE(fields[4].toInt(), maxPlayers);
    QCOMPARE(fields[5].toInt(), players);

    // Given both replies, QStat lists the rules of each in turn: the first
    // of a name is the first reply's.
    QHash<QByteArray, QByteArray> rules;
    for (const QByteArray &rule : lines[1].split(kDelimiter)) {
        const qsizetype equals = rule.indexOf('=');
        if (equals > 0 && !rules.contains(rule.left(equals)))
            rules.insert(rule.left(equals), rule.mid(equals + 1));
    }
    QCOMPARE(rules.value("gamedir"), QByteArray("valve"));
    QCOMPARE(rules.value("gamename"), QByteArray("Half-Life"));
    // From an 'I' reply QStat lists the password only when there is one.
    QCOMPARE(rules.value("password", "0"), QByteArray(password ? "1" : "0"));
    QCOMPARE(rules.value("version"), version);
    if (vacAndBotsAsSent) {
        QCOMPARE(rules.value("secure"), QByteArray("1"));
        QCOMPARE(rules.value("bots"), QByteArray::number(bots));
    }
}

void StatusQStatTest::qstatReadsTheOldServers_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("maxPlayers");
    // The server keeps silent to this query.
    QTest::addColumn<bool>("silent");

    const QByteArray plain = "First days [EU] #1";
    const QByteArray utf8 = "Caf\xc3\xa9 \xe2\x98\x85 [EU]";
    QTest::newRow("-hls, details only") << "old-details"
                                        << "-hls" << utf8 << "crossfire" << 3 << 16 << false;
    QTest::newRow("-hls, m without VAC and bots") << "old-short"
                                                  << "-hls" << plain << "bounce" << 0 << 8 << false;
    QTest::newRow("-hls, both, A2S_INFO not") << "old-both"
                                              << "-hls" << plain << "datacore" << 12 << 32 << false;
    QTest::newRow("-hlqs, info string only") << "old-infostring"
                                             << "-hlqs" << plain << "stalkyard" << 5 << 12 << false;
    QTest::newRow("-hlqs, both, A2S_INFO not")
        << "old-both"
        << "-hlqs" << plain << "boot_camp" << 1 << 10 << false;
    // Each old server answers its own question only.
    QTest::newRow("-hls, info string only: silent")
        << "old-infostring"
        << "-hls" << plain << "crossfire" << 3 << 16 << true;
    QTest::newRow("-hlqs, details only: silent")
        << "old-details"
        << "-hlqs" << plain << "crossfire" << 3 << 16 << true;
    QTest::newRow("-a2s, both old questions: silent")
        << "old-both"
        << "-a2s" << plain << "crossfire" << 3 << 16 << true;
}

void StatusQStatTest::qstatReadsTheOldServers() {
    QFETCH(QString, behaviour);
    QFETCH(QString, type);
    QFETCH(QByteArray, name);
    QFETCH(QString, map);
    QFETCH(int, players);
    QFETCH(int, maxPlayers);
    QFETCH(bool, silent);

    Server server;
    QVERIFY(
        startServer(server, {QStringLiteral("--behaviour"), behaviour, QStringLiteral("--protocol"),
                             QStringLiteral("46"), QStringLiteral("--name-hex"),
                             QString::fromLatin1(name.toHex()), QStringLiteral("--map"), map,
                             QStringLiteral("--players"), QString::number(players),
                             QStringLiteral("--max-players"), QString::number(maxPlayers),
                             QStringLiteral("--bots"), QStringLiteral("0")}));
    const QList<QByteArray> lines = askQStat(server.port, !silent, type);
    const QByteArray kind = type.mid(1).toUpper().toLatin1();
    const QByteArray address = "127.0.0.1:" + server.port;
    if (silent) {
        QCOMPARE(lines, QList<QByteArray>{kind + kDelimiter + address + kDelimiter + "TIMEOUT"});
        return;
    }
    QCOMPARE(lines.size(), 2);
    const QList<QByteArray> fields = lines[0].split(kDelimiter);
    QVERIFY2(fields.size() >= 6, lines[0].constData());
    QCOMPARE(fields[0], kind);
    QCOMPARE(fields[1], address);
    QCOMPARE(fields[2].toHex(' '), name.toHex(' '));
    QCOMPARE(fields[3], map.toUtf8());
    QCOMPARE(fields[4].toInt(), maxPlayers);
    QCOMPARE(fields[5].toInt(), players);

    QHash<QByteArray, QByteArray> rules;
    for (const QByteArray &rule : lines[1].split(kDelimiter)) {
        const qsizetype equals = rule.indexOf('=');
        if (equals > 0)
            rules.insert(rule.left(equals), rule.mid(equals + 1));
    }
    QCOMPARE(rules.value("protocol"), QByteArray("46"));
    QCOMPARE(rules.value("gamedir"), QByteArray("valve"));
}

void StatusQStatTest::qstatTimesOutOnSilence() {
    Server server;
    QVERIFY(startServer(server, {QStringLiteral("--behaviour"), QStringLiteral("silent")}));
    const QList<QByteArray> lines = askQStat(server.port, false);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0], "A2S" + QByteArray(1, kDelimiter) + "127.0.0.1:" + server.port +
                           QByteArray(1, kDelimiter) + "TIMEOUT");
}

Q_DECLARE_METATYPE(DetailsFetch::Era)

void StatusQStatTest::qstatReadsThePlayersAndRulesWeRead_data() {
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("type");
    QTest::addColumn<DetailsFetch::Era>("era");
    // The server's own rules, besides the filler of the split behaviours.
    QTest::addColumn<int>("rules");

    using Era = DetailsFetch::Era;
    QTest::newRow("-a2s, behind a challenge") << "info"
                                              << "-a2s" << Era::Current << 4;
    QTest::newRow("-a2s, status challenged too") << "challenge"
                                                 << "-a2s" << Era::Current << 4;
    QTest::newRow("-a2s, m to A2S_INFO") << "old"
                                         << "-a2s" << Era::Unknown << 4;
    QTest::newRow("-a2s, rules split in order") << "split-rules"
                                                << "-a2s" << Era::Current << 4 + 120;
    QTest::newRow("-a2s, rules split, last part first") << "split-rules-reversed"
                                                        << "-a2s" << Era::Current << 4 + 120;
    QTest::newRow("-hls, details only") << "old-details"
                                        << "-hls" << Era::First << 4;
    QTest::newRow("-hls, both old questions") << "old-both"
                                              << "-hls" << Era::First << 4;
}

void StatusQStatTest::qstatReadsThePlayersAndRulesWeRead() {
    QFETCH(QString, behaviour);
    QFETCH(QString, type);
    QFETCH(DetailsFetch::Era, era);
    QFETCH(int, rules);

    const QByteArray codePage = "\x93Quoted\x94 \xe9t\xe9";
    Server server;
    QVERIFY(startServer(
        server,
        {QStringLiteral("--behaviour"), behaviour, QStringLiteral("--player"),
         QStringLiteral("12,754.5,Gordon"), QStringLiteral("--player"),
         QString::fromUtf8("-3,3725.25,Caf\xc3\xa9 \xe2\x98\x85 [EU]"), QStringLiteral("--player"),
         QStringLiteral("0,0.4,[BOT] Barney, the third"), QStringLiteral("--player-hex"),
         QStringLiteral("2147483647,86399,") + QString::fromLatin1(codePage.toHex()),
         QStringLiteral("--rule"), QStringLiteral("mp_timelimit=30"), QStringLiteral("--rule"),
         QStringLiteral("sv_contact="), QStringLiteral("--rule"),
         QString::fromUtf8("sv_motd=Caf\xc3\xa9 = caf\xc3\xa9"), QStringLiteral("--rule"),
         QStringLiteral("mp_timelimit=45")}));

    // The program's own reading.
    DetailsClient client;
    QSignalSpy finished(&client, &DetailsClient::finished);
    client.start({1, QStringLiteral("127.0.0.1"), QString::fromLatin1(server.port)}, era);
    QVERIFY(finished.wait(10000));
    const auto ours = finished.first().first().value<ServerDetails>();
    QCOMPARE(ours.playersState, ServerDetails::State::Read);
    QCOMPARE(ours.rulesState, ServerDetails::State::Read);
    QCOMPARE(ours.players.size(), 4);
    QCOMPARE(ours.rules.size(), rules);

    // QStat's: the server line, the rules line, a line a player.
    const QList<QByteArray> lines = askQStat(server.port, true, type, true);
    QCOMPARE(lines.size(), 2 + 4);
    QVERIFY2(!lines[0].contains("TIMEOUT"), lines[0].constData());
    QList<QByteArray> theirPlayers = lines.mid(2);
    QStringList ourPlayers;
    for (const PlayerEntry &player : ours.players) {
        QVERIFY(player.secondsPlayed);
        ourPlayers << QStringLiteral("%1|%2|%3")
                          .arg(player.name)
                          .arg(player.score)
                          .arg(*player.secondsPlayed);
    }
    QStringList qstatPlayers;
    for (const QByteArray &line : std::as_const(theirPlayers)) {
        const QList<QByteArray> fields = line.split(kDelimiter);
        QCOMPARE(fields.size(), 3);
        // QStat gives the name's bytes as they came (-nnx -raw); they are
        // decoded as every reply's text is.
        qstatPlayers << QStringLiteral("%1|%2|%3")
                            .arg(ReplyText::kept(fields[0]), QString::fromLatin1(fields[1]),
                                 QString::fromLatin1(fields[2]));
    }
    // QStat lists the players of an A2S reply last first.
    ourPlayers.sort();
    qstatPlayers.sort();
    QCOMPARE(qstatPlayers, ourPlayers);
    QVERIFY(ourPlayers.contains(QString::fromUtf8("Caf\xc3\xa9 \xe2\x98\x85 [EU]|-3|3725")));
    QVERIFY(ourPlayers.contains(QStringLiteral("[BOT] Barney, the third|0|0")));

    // QStat puts its own rules from the status reply first, then the
    // server's as they came.
    const QList<QByteArray> theirRules = lines[1].split(kDelimiter);
    QVERIFY(theirRules.size() >= ours.rules.size());
    const QList<QByteArray> tail = theirRules.mid(theirRules.size() - ours.rules.size());
    for (qsizetype i = 0; i < ours.rules.size(); ++i) {
        const qsizetype equals = tail[i].indexOf('=');
        QVERIFY2(equals > 0, tail[i].constData());
        QCOMPARE(ours.rules[i].name, ReplyText::kept(tail[i].left(equals)));
        QCOMPARE(ours.rules[i].value, ReplyText::kept(tail[i].mid(equals + 1)));
    }
    QCOMPARE(ours.rules.first().name, QStringLiteral("mp_timelimit"));
    QCOMPARE(ours.rules[2].value, QString::fromUtf8("Caf\xc3\xa9 = caf\xc3\xa9"));
}

QTEST_GUILESS_MAIN(StatusQStatTest)
#include "tst_statusqstat.moc"
