// SPDX-License-Identifier: GPL-3.0-or-later
// The status test server speaks the real protocol, not only our reading of
// it: QStat (quakestat), a client written elsewhere, asks the queryserver
// program on 127.0.0.1 and must read what the server was told to say.
//
// The servers of the game's first years are asked as QStat asks them:
// "details" with -hls and "infostring" with -hlqs (a query type that QStat's
// own configuration file defines, so that file is read for it).
//
// Allowed for, as QStat 2.17 behaves: given an 'm' and an 'I' reply it reads
// both, the rules of the first and then of the second (the test server gives
// the same fields in each); on an 'm' reply without the mod block it reads
// VAC and bots one byte off, so those two are not compared there; only -nnx
// with -raw leaves name bytes above 0x7F as they came.

#include <QHash>
#include <QProcess>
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

private:
    bool startServer(Server &server, const QStringList &arguments);
    QList<QByteArray> askQStat(const QByteArray &port, bool rules,
                               const QString &type = QStringLiteral("-a2s"));

    QString m_quakestat;
};

void StatusQStatTest::initTestCase() {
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
QList<QByteArray> StatusQStatTest::askQStat(const QByteArray &port, bool rules,
                                            const QString &type) {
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

QTEST_GUILESS_MAIN(StatusQStatTest)
#include "tst_statusqstat.moc"
