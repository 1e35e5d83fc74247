#pragma once

#include "core/status/serverstatus.h"
#include "core/status/statustarget.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <deque>
#include <optional>
#include <vector>

class QUdpSocket;
class StatusClock;

// Asks servers what they are running (A2S_INFO) and reports one
// ServerStatus per target. Everything happens in the event loop: start()
// returns at once, the results come as signals, and the caller's window
// stays responsive.
//
// One UDP socket serves a whole check and is closed at its end, so a late
// answer from one check is never taken for an answer in the next. Replies
// are matched to targets by the sender's address and port; anything from
// elsewhere is dropped. Rows with the same address and port are asked once
// and all get the result.
//
// The pacing follows QStat's: one request every `sendIntervalMs` on
// average, `waitMs` for each try and `tries` tries before a server counts as
// silent, and at most `maxInFlight` servers waiting for an answer. The
// requests go out `batch` at a time, one batch every `batch` x
// `sendIntervalMs`: the line sees the same rate (four small packets at once
// are nothing to it), and the loop wakes a quarter as often to send. Each
// wake-up costs the process more than the work done at it; four at a time
// roughly halves the CPU time of a check (docs/performance.md).
//
// The send rate is what spares the line; the bound on servers in flight
// only bounds what a check holds at once, and by default it is wait / send
// interval. A server that never answers holds its place for three tries of
// a second and takes three sends; 200 such servers use every send the rate
// allows in those three seconds, so the rate alone sets the pace even when
// every server is silent. (With 20 places, 1,000 servers of which half were
// silent took 75 s instead of about 12.)
//
// A challenge is answered with a new request (its tries start again) up to
// `maxChallenges` times; a further challenge makes the reply bad. An
// undecodable packet from the server does not end the try at once, since a
// good reply may follow it; if none comes before the try's wait is over,
// the server gave a bad reply.
class StatusClient : public QObject {
    Q_OBJECT
public:
    struct Pacing {
        int maxInFlight = 200;
        int sendIntervalMs = 5;
        int batch = 4;
        int waitMs = 1000;
        int tries = 3;
        int maxChallenges = 5;
    };

    // With the real time; a clock of its own for tests.
    explicit StatusClient(QObject *parent = nullptr);
    explicit StatusClient(StatusClock *clock, QObject *parent = nullptr);
    ~StatusClient() override;

    // For the next start().
    void setPacing(const Pacing &pacing) { m_pacing = pacing; }
    const Pacing &pacing() const { return m_pacing; }

    // Starts a check of `targets`, ending any check still running. Targets
    // whose address cannot be asked get State::BadAddress without a packet
    // sent. Results, progress and the end come later, as signals, never
    // from inside start().
    void start(const StatusTargets &targets);
    // Ends the check: nothing more is sent, no further signal comes for
    // it, and the targets not yet decided get no result.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void statusReady(const ServerStatus &status);
    // Targets decided so far, of all the targets of the check.
    void progress(int done, int total);
    // The check has a result for every target. Not emitted after stop().
    void finished();
    // The socket could not be opened; the check ends with no result. No
    // server may be called silent when nothing could be asked.
    void failed(const QString &message);

private:
    struct Server {
        quint32 ipv4 = 0;
        quint16 port = 0;
        QList<quint64> keys;
        enum class Phase { Waiting, InFlight, Done } phase = Phase::Waiting;
        // Requests since the check began or the last challenge.
        int tries = 0;
        int requests = 0;
        int challenges = 0;
        std::optional<quint32> challenge;
        qint64 sentAt = 0;
        // Bumped at every send and challenge; a deadline with an older
        // number belongs to a try that is over.
        quint32 serial = 0;
        bool queued = false;
        bool badSeen = false;
    };
    struct Deadline {
        qint64 at = 0;
        int server = 0;
        quint32 serial = 0;
    };

    void pump();
    bool expireDeadlines(qint64 now);
    void sendDue(qint64 now);
    // The server whose request goes next: a retry or an answer to a
    // challenge before a server not yet asked; -1 when none may go now.
    int nextToSend();
    bool canAskNew() const {
        return m_inFlight < m_active.maxInFlight && m_nextUnasked < m_servers.size();
    }
    void send(int index, qint64 now);
    void readReplies();
    void conclude(int index, ServerStatus::State state, const StatusReply &reply = {},
                  std::optional<qint64> pingMicroseconds = std::nullopt);
    bool emitBadAddresses();
    bool stillTheSameCheck(quint64 generation) const {
        return m_running && m_generation == generation;
    }
    static quint64 addressKey(quint32 ipv4, quint16 port) { return (quint64(ipv4) << 16) | port; }

    StatusClock *m_clock;
    Pacing m_pacing;
    // The pacing of the running check; setPacing() tells the next one.
    Pacing m_active;
    QPointer<QUdpSocket> m_socket;
    bool m_running = false;
    quint64 m_generation = 0;

    std::vector<Server> m_servers;
    QHash<quint64, int> m_byAddress;
    QList<quint64> m_badAddressKeys;
    // Servers in flight that need a request now: a retry or an answer to a
    // challenge. They go before servers not yet asked.
    std::deque<int> m_sendQueue;
    std::size_t m_nextUnasked = 0;
    // In the order of their times, since every try waits equally long.
    std::deque<Deadline> m_deadlines;
    int m_inFlight = 0;
    qint64 m_nextSendAt = 0;
    int m_done = 0;
    int m_total = 0;
};
