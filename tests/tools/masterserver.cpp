// SPDX-License-Identifier: GPL-3.0-or-later
// A master server of the game on 127.0.0.1 for the QStat check: serves the
// addresses it is given in the form and with the fault the command line
// says, prints "port N" once it listens, then one line "request <hex>" for
// every datagram it receives, and runs until it is ended.
//
//   masterserver --form paged --per-page 3 127.0.0.2:27015 127.0.0.3:27016 ...

#include "testmasterserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

namespace {

// Prints what the server received since the last look.
class RequestPrinter : public QObject {
public:
    // Polls every 10 ms rather than being told of each datagram; it keeps a reference to the
    // server, which main declares first so that the server outlives the printer.
    explicit RequestPrinter(TestMasterServer &server) : m_server(server) { startTimer(10); }

protected:
    // Prints from the first entry not yet printed up to the list's current size, so each datagram
    // gets exactly one line as long as the list only grows at its end.
    void timerEvent(QTimerEvent *) override {
        const QList<QByteArray> &received = m_server.received();
        for (; m_printed < received.size(); ++m_printed)
            std::printf("request %s\n", received[m_printed].toHex().constData());
        // Flushed on every tick, because stdout into a test's pipe is buffered and a waiting
        // reader would otherwise see nothing.
        std::fflush(stdout);
    }

private:
    TestMasterServer &m_server;
    // How many entries of received() have been printed; it is also the index of the next one to
    // print.
    qsizetype m_printed = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves a master server's list on 127.0.0.1; prints its port."));
    parser.addHelpOption();
    // Defaults to the "paged" form; an unknown name is caught after processing, not by the parser.
    parser.addOption({QStringLiteral("form"),
                      QStringLiteral("One of: %1.")
                          .arg(TestMasterServer::formNames().join(QStringLiteral(", "))),
                      QStringLiteral("name"), QStringLiteral("paged")});
    parser.addOption({QStringLiteral("fault"),
                      QStringLiteral("One of: %1.")
                          .arg(TestMasterServer::faultNames().join(QStringLiteral(", "))),
                      QStringLiteral("name"), QStringLiteral("none")});
    parser.addOption({QStringLiteral("per-page"), QStringLiteral("Addresses a page (default 100)."),
                      QStringLiteral("n"), QStringLiteral("100")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("The port on 127.0.0.1 (default: one the system chooses)."),
                      QStringLiteral("n"), QStringLiteral("0")});
    // A flag with no value: isSet alone carries it.
    parser.addOption({QStringLiteral("count-in-first-byte"),
                      QStringLiteral("Number the pages in the sequence's first byte rather than "
                                     "its fourth.")});
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("An IPv4 address and port the list holds."),
                                 QStringLiteral("[a.b.c.d:port...]"));
    // Ends the program itself on --help or on an option it does not know.
    parser.process(app);

    MasterReplies::Setup setup;
    const auto form = TestMasterServer::formFromName(parser.value(QStringLiteral("form")));
    const auto fault = TestMasterServer::faultFromName(parser.value(QStringLiteral("fault")));
    bool perPageOk = false;
    // toInt fails on anything not a whole number; together with the check below, "--per-page 0" or
    // "--per-page x" both give exit code 2.
    setup.perPage = parser.value(QStringLiteral("per-page")).toInt(&perPageOk);
    if (!form || !fault || !perPageOk || setup.perPage < 1) {
        std::fprintf(stderr, "unknown form or fault, or a page of no address\n");
        return 2;
    }
    setup.form = *form;
    setup.fault = *fault;
    setup.countInFirstByte = parser.isSet(QStringLiteral("count-in-first-byte"));
    for (const QString &argument : parser.positionalArguments()) {
        const qsizetype colon = argument.lastIndexOf(u':');
        bool portOk = false;
        const uint port = argument.mid(colon + 1).toUInt(&portOk);
        const QHostAddress host(argument.left(colon));
        // A host that does not parse as IPv4 leaves the address without the IPv4 protocol, so
        // names and IPv6 forms are refused along with bad ports.
        if (colon < 0 || !portOk || port > 65535 || host.protocol() != QHostAddress::IPv4Protocol) {
            std::fprintf(stderr, "an address is a.b.c.d:port: %s\n", qPrintable(argument));
            return 2;
        }
        // Stored as the host-order number toIPv4Address gives.
        setup.addresses.append({host.toIPv4Address(), quint16(port)});
    }
    bool portOk = false;
    // Port 0, the default, lets the system choose; the chosen one is printed after listening.
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "a port is a number from 0 to 65535\n");
        return 2;
    }

    TestMasterServer server(setup);
    // Exit code 1 for a failed bind, kept apart from 2 for bad arguments.
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    // Lines are printed only in timer events, which run inside app.exec(), so the "port N" line
    // always comes before any "request" line.
    RequestPrinter printer(server);
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    // Runs until the process is ended from outside.
    return app.exec();
}
