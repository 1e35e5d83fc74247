// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/status/detailsfetch.h"
#include "core/status/serverdetails.h"
#include "core/status/statustarget.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QUdpSocket;
class StatusClock;

// Asks one server for its players and rules, in the event loop: start()
// returns at once and the outcome comes as a signal. What is asked when,
// and what the answers mean, is DetailsFetch's; the client holds the socket
// and the clock. Each fetch has a socket of its own, closed at its end, so
// that a late answer to the fetch before is never taken for this one's.
class DetailsClient : public QObject {
    Q_OBJECT
public:
    using Pacing = DetailsFetch::Pacing;

    // With the real time; a clock of its own for tests. One clock serves
    // one client: it holds one wake-up at a time.
    explicit DetailsClient(QObject *parent = nullptr);
    explicit DetailsClient(StatusClock *clock, QObject *parent = nullptr);
    ~DetailsClient() override;

    void setPacing(const Pacing &pacing) { m_pacing = pacing; }
    const Pacing &pacing() const { return m_pacing; }

    // Starts asking `target`, ending the fetch before without a signal for
    // it. The outcome comes later, never from inside start().
    void start(const StatusTarget &target, DetailsFetch::Era era);
    // Ends the fetch; no signal comes for it.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    // Told once the client has stopped: a receiver may start another fetch.
    void finished(const ServerDetails &details);
    // The socket could not be opened; nothing was asked.
    void failed(const QString &message);

private:
    void wakeUp();

    StatusClock *m_clock;
    Pacing m_pacing;
    DetailsFetch m_fetch;
    QPointer<QUdpSocket> m_socket;
    bool m_running = false;
    QString m_failure;
    std::vector<DetailsFetch::Outgoing> m_outgoing;
};
