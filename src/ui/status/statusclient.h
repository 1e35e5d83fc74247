// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/status/serverstatus.h"
#include "core/status/statusscheduler.h"
#include "core/status/statustarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QUdpSocket;
class StatusClock;

// What one wake-up of a check decided.
struct StatusBatch {
    QList<ServerStatus> statuses;
    // Targets decided so far, of all the targets of the check.
    int done = 0;
    int total = 0;
    // Every target has its result; the client is no longer running.
    bool finished = false;
};

// Asks servers what they are running and reports one ServerStatus per
// target. Everything happens in the event loop: start() returns at once,
// the results come as signals, and the caller's window stays responsive.
//
// The client holds the socket and the clock; what is asked when, and what
// the answers mean, is StatusScheduler's. One UDP socket serves a whole
// check and is closed at its end, so a late answer from one check is never
// taken for an answer in the next. Replies are matched to targets by the
// sender's address and port; anything from elsewhere is dropped. Rows with
// the same address and port are asked once and all get the result.
class StatusClient : public QObject {
    Q_OBJECT
public:
    using Pacing = StatusScheduler::Pacing;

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
    // The results of one wake-up, at most one batch a wake-up, told once
    // the client's own state has followed them: a receiver may stop or
    // start a check from here.
    void batchReady(const StatusBatch &batch);
    // The socket could not be opened; the check ends with no result. No
    // server may be called silent when nothing could be asked.
    void failed(const QString &message);

private:
    // A wake-up of the clock or of the socket: reads what came, sends what
    // is due, and tells what was decided.
    void wakeUp();

    StatusClock *m_clock;
    Pacing m_pacing;
    StatusScheduler m_scheduler;
    QPointer<QUdpSocket> m_socket;
    bool m_running = false;
    // Why the socket could not be opened, told at the first wake-up.
    QString m_failure;
    // Kept between wake-ups, so that sending takes no fresh memory.
    std::vector<StatusScheduler::Outgoing> m_outgoing;
};
