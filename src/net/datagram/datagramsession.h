// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/datagram/datagramexchange.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QUdpSocket;
class WakeClock;

// Runs one protocol's DatagramExchange over a UDP socket, in the event
// loop, for a query client that derives from it (through DatagramClient,
// which owns the exchange): the client starts its exchange, hands it to
// startRun(), and tells what each wake-up decided from exchangeAdvanced();
// stop(), isRunning() and failed() are the session's.
//
// startRun() returns at once. The session wakes when a datagram comes or at
// the time the exchange asked for, never sleeping or polling: it hands the
// exchange every datagram waiting from an IPv4 sender (any other is
// dropped), lets it advance, sends what it returned, and asks the clock for
// the exchange's next wake-up. Each run binds an IPv4 socket of its own and
// closes it at its end, so that a late answer to one run is never taken for
// an answer in the next.
//
// Everything a run tells comes from the event loop, once the session's own
// state has followed: a receiver may stop the run, or start another, from
// inside a signal. After stop(), nothing more is sent and nothing more is
// told of the run.
class DatagramSession : public QObject {
    Q_OBJECT
public:
    // Why a run ended before its exchange finished.
    enum class Failure {
        // No socket could be bound: nothing was sent.
        Bind,
    };
    Q_ENUM(Failure)

    ~DatagramSession() override;

    // Ends the run: nothing more is sent or read, and nothing more is told
    // of it.
    void stop();
    // From startRun() until the run finishes, fails or is stopped.
    bool isRunning() const { return m_state != State::Idle; }

signals:
    // The run could not go on, and is over. The system's message comes
    // first, so that a receiver that only shows it takes no more.
    void failed(const QString &message, DatagramSession::Failure failure);

protected:
    // With the real time; a clock of its own for tests. One clock serves
    // one session: it holds one wake-up at a time.
    explicit DatagramSession(WakeClock *clock, QObject *parent);

    // The time the session runs by, for the start of an exchange.
    qint64 nowNs() const;
    // Starts a run of `exchange`, ending the run before without a word of
    // it. The exchange is started already and stays the client's: the
    // session drives it until the run ends. The first wake-up, or the
    // failure to bind, comes from the event loop, never from inside
    // startRun().
    void startRun(DatagramExchange &exchange);
    // After each wake-up of a run: the exchange has taken what came and sent
    // what was due. When `finished` it is over, and so is the run.
    virtual void exchangeAdvanced(bool finished) = 0;

private:
    enum class State {
        Idle,
        Running,
        // The run cannot go on; failed() tells it at the next wake-up.
        Failed,
    };

    void wakeUp();
    void receiveWaiting();
    void sendOutgoing();
    // Lets go of the socket: no more wake-ups from it, and it is deleted
    // once the event loop is back, as a datagram may still be on its way.
    void closeSocket();

    WakeClock *m_clock;
    State m_state = State::Idle;
    DatagramExchange *m_exchange = nullptr;
    QPointer<QUdpSocket> m_socket;
    // While Failed: what failed() tells.
    Failure m_failure = Failure::Bind;
    QString m_failureMessage;
    // Kept between wake-ups, so that sending takes no fresh memory.
    std::vector<DatagramExchange::Outgoing> m_outgoing;
};
