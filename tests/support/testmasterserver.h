// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A master server of the game on 127.0.0.1 and a port of the system's
// choosing: answers requests for its list as MasterReplies says, in the
// form and with the faults it is given, and keeps every datagram it
// received so that a test can check what a client sent.

#include "masterreplies.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QUdpSocket;

class TestMasterServer : public QObject {
    Q_OBJECT
public:
    explicit TestMasterServer(const MasterReplies::Setup &setup, QObject *parent = nullptr);
    ~TestMasterServer() override;

    // Binds 127.0.0.1 on `port`, or on a free port when it is 0.
    bool listen(quint16 port = 0);
    quint16 port() const;

    // Every datagram received, in order.
    const QList<QByteArray> &received() const { return m_received; }

    // Names for the command line: "paged", "paged-ten", "whole-ten",
    // "plain", "plain-ten"; and "none", "cut-entry", "missing-page",
    // "endless", "repeated-page", "flood".
    static std::optional<MasterReplies::Form> formFromName(const QString &name);
    static std::optional<MasterReplies::Fault> faultFromName(const QString &name);
    static QStringList formNames();
    static QStringList faultNames();

private:
    void readRequests();

    MasterReplies::Setup m_setup;
    QUdpSocket *m_socket;
    QList<QByteArray> m_received;
};
