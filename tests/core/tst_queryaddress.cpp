// SPDX-License-Identifier: GPL-3.0-or-later
// Which texts of the list a status check may send a request to. Only the
// parsing is exercised here; nothing is sent.

#include "core/status/queryaddress.h"

#include <QTest>

// Table-driven test of QueryAddress::parse on an address text and a port text, one row per case.
class QueryAddressTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

// The expected address is written back as "a.b.c.d:port", or empty when
// the row must not be asked.
void QueryAddressTest::parse_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "192.168.0.10"
                           << "27015"
                           << "192.168.0.10:27015";
    QTest::newRow("loopback") << "127.0.0.1"
                              << "1"
                              << "127.0.0.1:1";
    // Leading zeros are read as decimal, so 010 is ten and 009 is nine. A group may have up to
    // three digits and the port up to five.
    QTest::newRow("leading zeros are decimal") << "010.001.000.009"
                                               << "00080"
                                               << "10.1.0.9:80";
    QTest::newRow("highest port") << "1.2.3.4"
                                  << "65535"
                                  << "1.2.3.4:65535";
    QTest::newRow("last group 255") << "10.0.0.255"
                                    << "27015"
                                    << "10.0.0.255:27015";
    // Ports run from 1 to 65535; 0 and 65536 are both refused.
    QTest::newRow("port 0") << "1.2.3.4"
                            << "0"
                            << "";
    QTest::newRow("port past 65535") << "1.2.3.4"
                                     << "65536"
                                     << "";
    // The value 27015 would be in range, but six digits are refused, so the port's length is
    // checked as well as its value.
    QTest::newRow("six-digit port") << "1.2.3.4"
                                    << "027015"
                                    << "";
    QTest::newRow("empty port") << "1.2.3.4"
                                << ""
                                << "";
    // A sign is not a digit, so +80 is refused though 80 is valid.
    QTest::newRow("port with a sign") << "1.2.3.4"
                                      << "+80"
                                      << "";
    QTest::newRow("group over 255") << "1.2.3.256"
                                    << "80"
                                    << "";
    QTest::newRow("four-digit group") << "1.2.3.0004"
                                      << "80"
                                      << "";
    QTest::newRow("three groups") << "1.2.3"
                                  << "80"
                                  << "";
    QTest::newRow("five groups") << "1.2.3.4.5"
                                 << "80"
                                 << "";
    QTest::newRow("empty group") << "1..3.4"
                                 << "80"
                                 << "";
    QTest::newRow("space") << "1.2.3.4 "
                           << "80"
                           << "";
    QTest::newRow("host name") << "example.invalid"
                               << "80"
                               << "";
    // Only ASCII digits count; a digit of another script in the last group refuses the whole row.
    QTest::newRow("digits of another script") << QString::fromUtf8("1.2.3.\xd9\xa4") << "80"
                                              << "";
    // Well-formed addresses can still be refused by their range: a first group of 0, the multicast
    // row, the reserved 240 row and the broadcast address. The loopback and private rows above
    // pass.
    QTest::newRow("this network") << "0.1.2.3"
                                  << "80"
                                  << "";
    QTest::newRow("multicast") << "224.0.0.1"
                               << "80"
                               << "";
    QTest::newRow("reserved") << "240.1.2.3"
                              << "80"
                              << "";
    QTest::newRow("broadcast") << "255.255.255.255"
                               << "80"
                               << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

// Rebuilds text from the parsed fields so the table can state results as readable addresses. An
// empty optional leaves text empty, matching the rows that must not be asked.
void QueryAddressTest::parse() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, expected);
    const std::optional<QueryAddress> parsed = QueryAddress::parse(address, port);
    QString text;
    if (parsed) {
        text = QStringLiteral("%1.%2.%3.%4:%5")
                   .arg(parsed->ipv4 >> 24)
                   .arg((parsed->ipv4 >> 16) & 255)
                   .arg((parsed->ipv4 >> 8) & 255)
                   .arg(parsed->ipv4 & 255)
                   .arg(parsed->port);
    }
    QCOMPARE(text, expected);
}

// The parser needs no application object, so the appless main is used.
QTEST_APPLESS_MAIN(QueryAddressTest)
#include "tst_queryaddress.moc"
