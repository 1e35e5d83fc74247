// SPDX-License-Identifier: GPL-3.0-or-later
#include "testmasterserver.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <array>
#include <utility>

namespace {

using MasterReplies::Fault;
using MasterReplies::Form;

// The order here is the order formNames gives; each name must appear once.
constexpr std::array<std::pair<Form, const char *>, 5> kForms{{
    {Form::Paged, "paged"},
    {Form::PagedTen, "paged-ten"},
    {Form::WholeTen, "whole-ten"},
    {Form::Plain, "plain"},
    {Form::PlainTen, "plain-ten"},
}};
constexpr std::array<std::pair<Fault, const char *>, 6> kFaults{{
    {Fault::None, "none"},
    {Fault::CutEntry, "cut-entry"},
    {Fault::MissingPage, "missing-page"},
    {Fault::Endless, "endless"},
    {Fault::RepeatedPage, "repeated-page"},
    {Fault::Flood, "flood"},
}};

// Scans the whole table and keeps the last match; an unknown name gives an empty optional.
// Comparison is exact and case-sensitive, so "Paged" is not "paged".
template <typename Table> auto fromName(const Table &table, const QString &name) {
    std::optional<typename Table::value_type::first_type> value;
    for (const auto &[item, text] : table) {
        if (name == QLatin1String(text))
            value = item;
    }
    return value;
}

// Names in table order, for listing the choices on the command line.
template <typename Table> QStringList namesOf(const Table &table) {
    QStringList names;
    for (const auto &entry : table)
        names << QString::fromLatin1(entry.second);
    return names;
}

} // namespace

TestMasterServer::TestMasterServer(const MasterReplies::Setup &setup, QObject *parent)
    : QObject(parent), m_setup(setup), m_socket(new QUdpSocket(this)) {
    // Connected before listen, so no datagram can arrive unhandled; the socket is a child and goes
    // with the server.
    connect(m_socket, &QUdpSocket::readyRead, this, &TestMasterServer::readRequests);
}

TestMasterServer::~TestMasterServer() = default;

bool TestMasterServer::listen(quint16 port) {
    // Bound to localhost only; with port 0 the system chooses, and port() reads back what it
    // chose.
    return m_socket->bind(QHostAddress(QHostAddress::LocalHost), port);
}

quint16 TestMasterServer::port() const {
    return m_socket->localPort();
}

std::optional<Form> TestMasterServer::formFromName(const QString &name) {
    return fromName(kForms, name);
}

std::optional<Fault> TestMasterServer::faultFromName(const QString &name) {
    return fromName(kFaults, name);
}

QStringList TestMasterServer::formNames() {
    return namesOf(kForms);
}

QStringList TestMasterServer::faultNames() {
    return namesOf(kFaults);
}

void TestMasterServer::readRequests() {
    // Drains every pending datagram, since one readyRead can stand for several.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_socket->receiveDatagram();
        // Recorded before answering, so received() holds the request even when answer gives no
        // reply.
        m_received.append(request.data());
        // Each reply goes back to the sender's own address and port; answer may return several
        // datagrams, or none, which leaves the request unanswered.
        for (const QByteArray &reply : MasterReplies::answer(m_setup, request.data()))
            m_socket->writeDatagram(reply, request.senderAddress(), quint16(request.senderPort()));
    }
}
