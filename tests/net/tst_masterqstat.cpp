// SPDX-License-Identifier: GPL-3.0-or-later
// The test master server speaks the real protocol, not only our reading of
// it: QStat (quakestat -hlm), a client written elsewhere, asks the
// masterserver program on 127.0.0.1 for its list, and must read the same
// addresses as the program's own MasterQuery, page after page, and send the
// same requests.
//
// QStat is told to write the list out (outfile) rather than ask the servers
// in it: the addresses are on 127.0.0.0/8, and nothing there is asked.
//
// Allowed for, as QStat 2.17 behaves: it asks for a next page only when
// the sequence it was handed has a first byte other than zero (given
// 00 00 00 01 it stopped after the first page), so the master counts its
// pages in the first byte here. The core tests page through the fourth.

#include "net/masters/masterpackets.h"
#include "net/masters/masterquery.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

namespace {

struct Master {
    QProcess process;
    quint16 port = 0;

    ~Master() {
        process.kill();
        process.waitForFinished(5000);
    }
};

// The requests the master printed so far, as hexadecimal text.
QStringList requestsPrinted(QProcess &process, QByteArray &pending) {
    // The master prints what it received every few milliseconds.
    QTest::qWait(100);
    pending += process.readAllStandardOutput();
    QStringList requests;
    for (const QByteArray &line : pending.split('\n')) {
        if (line.startsWith("request "))
            requests << QString::fromLatin1(line.mid(8).trimmed());
    }
    pending.clear();
    return requests;
}

// Runs `query` over a socket of its own on 127.0.0.1 until it is finished,
// the way the program's datagram session will.
QStringList askOurselves(const QList<MasterPackets::ServerAddress> &masters,
                         const QByteArray &filter, MasterQuery &query) {
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return {QStringLiteral("no socket")};
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    QStringList found;
    const auto step = [&] {
        std::vector<MasterQuery::Outgoing> out;
        query.advance(clock.nsecsElapsed(), out);
        for (const MasterQuery::Outgoing &datagram : out)
            socket.writeDatagram(datagram.packet, QHostAddress(datagram.ipv4), datagram.port);
        for (const MasterPackets::ServerAddress &a : query.takeAddresses())
            found << QStringLiteral("%1:%2").arg(QHostAddress(a.ipv4).toString()).arg(a.port);
        if (query.isFinished()) {
            loop.quit();
            return;
        }
        if (const std::optional<qint64> at = query.nextWakeNs())
            wake.start(int(std::max<qint64>(0, (*at - clock.nsecsElapsed()) / 1000000)));
    };
    QObject::connect(&wake, &QTimer::timeout, &loop, step);
    QObject::connect(&socket, &QUdpSocket::readyRead, &loop, [&] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            query.receive(datagram.senderAddress().toIPv4Address(), quint16(datagram.senderPort()),
                          datagram.data(), clock.nsecsElapsed());
        }
        step();
    });
    query.start(masters, filter, {}, clock.nsecsElapsed());
    QTimer::singleShot(0, &loop, step);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return found;
}

} // namespace

class MasterQStatTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qstatReadsWhatWeRead_data();
    void qstatReadsWhatWeRead();

private:
    QString m_quakestat;
};

void MasterQStatTest::initTestCase() {
#ifdef Q_OS_WIN
    QSKIP("QStat is a program of the build machine, not of Windows: its check of the test "
          "master runs in the Linux suite");
#endif
    m_quakestat = QStandardPaths::findExecutable(QStringLiteral("quakestat"));
    if (m_quakestat.isEmpty())
        QSKIP("quakestat not found: install the qstat package (scripts/setup.sh does)");
}

void MasterQStatTest::qstatReadsWhatWeRead_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QString>("firstRequest");

    QTest::newRow("-hlm, no filter") << "-hlm" << QByteArray() << "3100000000";
    QTest::newRow("-hlm,game=cstrike")
        << "-hlm,game=cstrike" << MasterPackets::gameFilter("cstrike")
        << QString::fromLatin1(QByteArray("1\0\0\0\0\\gamedir\\cstrike\0", 22).toHex());
}

void MasterQStatTest::qstatReadsWhatWeRead() {
    QFETCH(QString, type);
    QFETCH(QByteArray, filter);
    QFETCH(QString, firstRequest);

    // Three pages: three addresses, three, and one.
    const QStringList servers{"127.0.0.2:27015",  "127.0.0.3:27016", "127.0.1.4:27017",
                              "127.0.2.5:1",      "127.1.0.6:65535", "127.0.0.7:27015",
                              "127.200.0.8:27010"};
    Master master;
    master.process.start(QStringLiteral(TALLOWMERE_MASTERSERVER),
                         QStringList{QStringLiteral("--form"), QStringLiteral("paged"),
                                     QStringLiteral("--per-page"), QStringLiteral("3"),
                                     QStringLiteral("--count-in-first-byte")} +
                             servers);
    QVERIFY(master.process.waitForStarted(10000));
    while (!master.process.canReadLine())
        QVERIFY(master.process.waitForReadyRead(10000));
    const QByteArray line = master.process.readLine().trimmed();
    QVERIFY2(line.startsWith("port "), line.constData());
    master.port = quint16(line.mid(5).toUInt());

    QProcess qstat;
    qstat.start(m_quakestat,
                {QStringLiteral("-nocfg"), type + QStringLiteral(",outfile"),
                 QStringLiteral("127.0.0.1:%1,-").arg(master.port), QStringLiteral("-srcip"),
                 QStringLiteral("127.0.0.1"), QStringLiteral("-nh")});
    QVERIFY(qstat.waitForFinished(30000));
    QStringList theirs;
    for (const QByteArray &out : qstat.readAllStandardOutput().split('\n')) {
        if (out.startsWith("hls "))
            theirs << QString::fromLatin1(out.mid(4).trimmed());
    }
    QByteArray pending;
    const QStringList theirRequests = requestsPrinted(master.process, pending);

    MasterQuery query;
    const QStringList ours = askOurselves({{0x7F000001, master.port}}, filter, query);
    const QStringList ourRequests = requestsPrinted(master.process, pending);

    QCOMPARE(ours, servers);
    QCOMPARE(theirs, servers);
    QCOMPARE(query.masters().first().outcome, MasterQuery::Outcome::Answered);
    QCOMPARE(query.masters().first().pages, 3);
    QCOMPARE(ourRequests.size(), 3);
    QCOMPARE(ourRequests.first(), firstRequest);
    QCOMPARE(ourRequests, theirRequests);
}

QTEST_GUILESS_MAIN(MasterQStatTest)
#include "tst_masterqstat.moc"
