// SPDX-License-Identifier: GPL-3.0-or-later
// What the session itself promises, beside the two clients' tests: a socket
// that cannot be bound is told from the event loop, and a receiver may start
// the next run from inside that signal; a run's socket is closed at its end,
// so that an answer arriving after it is not handed to the next run.

#include "fakewakeclock.h"
#include "net/datagram/datagramsession.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Sends its datagrams at its first wake-up and keeps whatever comes, from
// any sender; it never finishes by itself.
class RecordingExchange final : public DatagramExchange {
public:
    explicit RecordingExchange(std::vector<Outgoing> toSend = {}) : m_toSend(std::move(toSend)) {}

    void receive(quint32, quint16, QByteArrayView packet, qint64) override {
        received.append(packet.toByteArray());
    }
    void advance(qint64, std::vector<Outgoing> &out) override {
        ++advances;
        out.insert(out.end(), m_toSend.begin(), m_toSend.end());
        m_toSend.clear();
    }
    std::optional<qint64> nextWakeNs() override { return std::nullopt; }
    bool isFinished() const override { return false; }

    QList<QByteArray> received;
    int advances = 0;

private:
    std::vector<Outgoing> m_toSend;
};

// The least client of a session: it runs the exchange it is given, and
// counts what the session tells it.
class RecordingSession final : public DatagramSession {
public:
    explicit RecordingSession(WakeClock *clock) : DatagramSession(clock, nullptr) {}
    void start(DatagramExchange &exchange) { startRun(exchange); }

    int wakeUps = 0;

private:
    void exchangeAdvanced(bool) override { ++wakeUps; }
};

// A peer on 127.0.0.1 that the runs send to.
struct Peer {
    Peer() { socket.bind(QHostAddress::LocalHost, 0); }
    DatagramExchange::Outgoing datagram(const QByteArray &packet) const {
        return {QHostAddress(QHostAddress::LocalHost).toIPv4Address(), socket.localPort(), packet};
    }
    QUdpSocket socket;
};

#ifdef Q_OS_UNIX
// While it lives, the process can open no further file, nor a socket.
class NoFreeFileDescriptor {
public:
    NoFreeFileDescriptor() {
        getrlimit(RLIMIT_NOFILE, &m_old);
        // The lowest descriptor free; every one below it is taken.
        const int lowestFree = dup(STDIN_FILENO);
        close(lowestFree);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(lowestFree);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~NoFreeFileDescriptor() { setrlimit(RLIMIT_NOFILE, &m_old); }
    NoFreeFileDescriptor(const NoFreeFileDescriptor &) = delete;
    NoFreeFileDescriptor &operator=(const NoFreeFileDescriptor &) = delete;

private:
    rlimit m_old{};
};
#endif

// Lets the sockets' events through; on loopback a datagram is there as soon
// as it is sent.
void settle() {
    QTest::qWait(20);
}

} // namespace

class DatagramSessionTest : public QObject {
    Q_OBJECT
private slots:
    void aSocketThatCannotBeBoundIsToldFromTheEventLoop();
    void anAnswerAfterTheRunEndsIsNotTakenForTheNext();
};

void DatagramSessionTest::aSocketThatCannotBeBoundIsToldFromTheEventLoop() {
#if !defined(Q_OS_UNIX)
    QSKIP("Runs out of file descriptors with a POSIX resource limit");
#elif defined(TALLOWMERE_SANITIZED)
    QSKIP("UndefinedBehaviorSanitizer opens a pipe the first time it checks an object's type, "
          "and takes a refusal for a bad object");
#else
    Peer peer;
    FakeWakeClock clock;
    RecordingSession session(&clock);
    QSignalSpy failed(&session, &DatagramSession::failed);
    RecordingExchange unbound({peer.datagram("unbound")});
    RecordingExchange next({peer.datagram("next")});
    // The window's answer to a failure may be to try again at once.
    connect(&session, &DatagramSession::failed, &session, [&] { session.start(next); });
    {
        const NoFreeFileDescriptor noneFree;
        session.start(unbound);
    }
    QVERIFY(session.isRunning());
    QVERIFY(failed.isEmpty());

    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(!failed.first().at(0).toString().isEmpty());
    QCOMPARE(failed.first().at(1).value<DatagramSession::Failure>(),
             DatagramSession::Failure::Bind);
    QCOMPARE(unbound.advances, 0);
    // The run started from the signal goes on as any other.
    QTRY_VERIFY(peer.socket.hasPendingDatagrams());
    QCOMPARE(peer.socket.receiveDatagram().data(), QByteArray("next"));
    QVERIFY(session.isRunning());
    QCOMPARE(session.wakeUps, 1);
    QCOMPARE(failed.size(), 1);
#endif
}

void DatagramSessionTest::anAnswerAfterTheRunEndsIsNotTakenForTheNext() {
    Peer peer;
    FakeWakeClock clock;
    RecordingSession session(&clock);
    RecordingExchange first({peer.datagram("first")});
    session.start(first);
    QTRY_VERIFY(peer.socket.hasPendingDatagrams());
    const QNetworkDatagram asked = peer.socket.receiveDatagram();
    QCOMPARE(asked.data(), QByteArray("first"));
    peer.socket.writeDatagram("in time", asked.senderAddress(), quint16(asked.senderPort()));
    QTRY_COMPARE(first.received, QList<QByteArray>{"in time"});

    session.stop();
    const int wakeUpsBefore = session.wakeUps;
    peer.socket.writeDatagram("late", asked.senderAddress(), quint16(asked.senderPort()));
    settle();
    RecordingExchange second;
    session.start(second);
    settle();
    QCOMPARE(second.advances, 1);
    QVERIFY(second.received.isEmpty());
    QCOMPARE(first.received, QList<QByteArray>{"in time"});
    QCOMPARE(session.wakeUps, wakeUpsBefore + 1);
}

QTEST_GUILESS_MAIN(DatagramSessionTest)
#include "tst_datagramsession.moc"
