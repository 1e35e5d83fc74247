// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/finderwalk.h"

#include <QTest>

// The finder's walk without a window: which addresses a pasted text adds to
// the list, where the walk pauses for the window's events, and what the
// progress bar shows.
class FinderWalkTest : public QObject {
    Q_OBJECT
private slots:
    void workedRuns_data();
    void workedRuns();
    void stretchesEndAtTheirLengthAndAtEveryHit();
    void textOverTheLimitIsNotWalked();
    void textOfExactlyTheLimitIsWalkedToItsEnd();
};

namespace {

// Addresses and ports written "a.b.c.d:port".
FinderWalk::IsListed listedIn(const QStringList &listed) {
    // The closure keeps its own copy of the list, so it stays valid after the caller's list is
    // gone; it matches the exact text "address:port", so "080" and "0080" are different ports.
    return [listed](QStringView address, QStringView port) {
        return listed.contains(address.toString() + u':' + port.toString());
    };
}

// Calls walkStretch until isFinished and keeps one "address:port" for each stretch that returned a
// hit; a stretch that returns no value adds nothing.
QStringList walkToTheEnd(FinderWalk &walk) {
    QStringList found;
    while (!walk.isFinished()) {
        if (const std::optional<AddressScanner::Hit> hit = walk.walkStretch())
            found << hit->address + u':' + hit->port;
    }
    return found;
}

} // namespace

void FinderWalkTest::workedRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<int>("barValue");

    QTest::newRow("one address") << "1.2.3.4:80" << QStringList() << QStringList{"1.2.3.4:80"} << 8;
    QTest::newRow("two addresses") << "1.2.3.4:80,5.6.7.8:90" << QStringList()
                                   << QStringList{"1.2.3.4:80", "5.6.7.8:90"} << 17;
    QTest::newRow("same address twice")
        << "1.2.3.4:80 1.2.3.4:80" << QStringList() << QStringList{"1.2.3.4:80"} << 19;
    QTest::newRow("already listed")
        << "1.2.3.4:80 1.2.3.4:80" << QStringList{"1.2.3.4:80"} << QStringList() << 21;
    QTest::newRow("walk goes on behind a new port")
        << "1.2.3.4:5.6.7.8:9" << QStringList() << QStringList{"1.2.3.4:5"} << 16;
    QTest::newRow("walk goes on at a listed port's first digit")
        << "1.2.3.4:5.6.7.8:9" << QStringList{"1.2.3.4:5"} << QStringList{"5.6.7.8:9"} << 16;
    QTest::newRow("walk goes on at a repeated port's first digit")
        << "1.2.3.4:5 1.2.3.4:5.6.7.8:9" << QStringList() << QStringList{"1.2.3.4:5", "5.6.7.8:9"}
        << 25;
    QTest::newRow("two ports of one address") << "1.2.3.4:80 and 1.2.3.4:81" << QStringList()
                                              << QStringList{"1.2.3.4:80", "1.2.3.4:81"} << 21;
    // Neither 080 nor 80 equals the listed 0080, and the two differ from each other as text, so
    // both are added.
    QTest::newRow("ports compared as written")
        << "1.2.3.4:080 1.2.3.4:80" << QStringList{"1.2.3.4:0080"}
        << QStringList{"1.2.3.4:080", "1.2.3.4:80"} << 17;
    QTest::newRow("no address") << "just words, no servers\nhere" << QStringList{"9.9.9.9:1"}
                                << QStringList() << 27;
    // An empty text finishes at once and leaves the bar at 0.
    QTest::newRow("empty text") << "" << QStringList() << QStringList() << 0;
}

void FinderWalkTest::workedRuns() {
    QFETCH(QString, text);
    QFETCH(QStringList, listed);
    // Every row's text is well under kMaxText, so the walk must not refuse it.
    FinderWalk walk(text, listedIn(listed));
    QVERIFY(!walk.isTooLong());
    QTEST(walkToTheEnd(walk), "found");
    QTEST(walk.barValue(), "barValue");
}

// The finder lets the window's events through between stretches, so the bar
// shows the value of each pause; a new address's port is stepped over.
void FinderWalkTest::stretchesEndAtTheirLengthAndAtEveryHit() {
    const QString text = QString(300, u' ') + QStringLiteral("1.2.3.4:80") + QString(300, u' ');
    FinderWalk walk(text, listedIn({}));
    QList<int> barValues;
    QList<qsizetype> stops;
    QList<bool> hits;
    while (!walk.isFinished()) {
        barValues << walk.barValue();
        walk.walkStretch();
        stops << walk.stoppedAt();
        hits << walk.stoppedAtHit();
        if (walk.stoppedAtHit()) {
            // The scanner still holds the hit; the next stretch clears it.
            QCOMPARE(walk.scanner().addressText(), QStringLiteral("1.2.3.4"));
            QCOMPARE(walk.scanner().portText(), QStringLiteral("80"));
        }
    }
    QCOMPARE(FinderWalk::kStretch, qsizetype(256));
    QCOMPARE(barValues, (QList<int>{1, 257, 309, 565}));
    // The address starts at offset 300, so its port's first digit is at 308. The second stretch
    // stops there on the hit; the third starts past the two port digits at 310 and runs its 256
    // characters to 566; the last stops at the text's end, 610.
    QCOMPARE(stops, (QList<qsizetype>{256, 308, 566, 610}));
    QCOMPARE(hits, (QList<bool>{false, true, false, false}));
    QCOMPARE(walk.barValue(), 608);
    QVERIFY(walk.scanner().addressText().isEmpty());
}

void FinderWalkTest::textOverTheLimitIsNotWalked() {
    // 11 characters of address and space plus 32757 of filler make 32768, one past kMaxText.
    const QString text = QStringLiteral("1.2.3.4:80 ") + QString(32768 - 11, u'x');
    QCOMPARE(text.size(), 32768);
    FinderWalk walk(text, listedIn({}));
    QVERIFY(walk.isTooLong());
    QVERIFY(walk.isFinished());
    QCOMPARE(walk.barValue(), 0);
    // Walking a refused text returns no hit and leaves both the stop position and the bar at 0.
    QVERIFY(!walk.walkStretch());
    QCOMPARE(walk.stoppedAt(), qsizetype(0));
    QCOMPARE(walk.barValue(), 0);
}

// The last position's read-ahead runs past the end of the text, which reads
// as a non-digit: the port is complete.
void FinderWalkTest::textOfExactlyTheLimitIsWalkedToItsEnd() {
    // The address fills the last 10 positions, so the port's final digit is the text's last
    // character.
    const QString text = QString(32767 - 10, u' ') + QStringLiteral("1.2.3.4:80");
    QCOMPARE(text.size(), FinderWalk::kMaxText);
    FinderWalk walk(text, listedIn({}));
    QVERIFY(!walk.isTooLong());
    QCOMPARE(walkToTheEnd(walk), QStringList{"1.2.3.4:80"});
    QCOMPARE(walk.barValue(), 32765);
}

QTEST_APPLESS_MAIN(FinderWalkTest)
#include "tst_finderwalk.moc"
