// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/addressscanner.h"
#include "core/serverlist/finderwalk.h"
#include "stepbystepwalk.h"

#include <QRandomGenerator>
#include <QTest>

// Each slot with a _data partner runs once for every row that partner adds, and QTest pairs the
// two by name; the two slots without a partner run once.
class AddressScannerTest : public QObject {
    Q_OBJECT
private slots:
    void firstHit_data();
    void firstHit();
    void stateAfterScanning_data();
    void stateAfterScanning();
    void firstHitStartsFromACleanState();
    void clearEmptiesEverything();
    void scanUntilHitStepsAsScanAt_data();
    void scanUntilHitStepsAsScanAt();
};

namespace {

// Where a stretch of the finder's walk stopped, what it found there and the
// scanner's whole state.
struct Stop {
    qsizetype position = 0;
    bool hit = false;
    QString found;
    int barValue = 0;
    QString address;
    QString port;
    int dots = 0;
    int digits = 0;
    // The defaulted comparison checks all eight members, so two walks agree only if every stop
    // matches in place, hit, find and the scanner's carried state alike.
    friend bool operator==(const Stop &, const Stop &) = default;
};

// Walks the whole text in stretches of `stretch` positions, in runs or one
// scanAt at a time, and notes every stop.
QList<Stop> walk(const QString &text, qsizetype stretch, const FinderWalk::IsListed &isListed,
                 bool stepByStep) {
    // Both walks are built on the same text, listing and stretch, and the reference picks one, so
    // a single loop records either and the two lists can be compared stop for stop.
    FinderWalk runs(text, isListed, stretch);
    StepByStepWalk steps(text, isListed, stretch);
    FinderWalk &walk = stepByStep ? steps : runs;
    QList<Stop> stops;
    while (!walk.isFinished()) {
        // hit comes from stoppedAtHit and found from what walkStretch handed back; they are
        // recorded apart so that a mismatch in either one shows.
        const std::optional<AddressScanner::Hit> found = walk.walkStretch();
        const AddressScanner &scanner = walk.scanner();
        // The scanner is read after each stretch, so the comparison also covers the partial
        // address, port and counts carried into the next stretch, not only the rows found.
        stops.append({walk.stoppedAt(), walk.stoppedAtHit(),
                      found ? found->address + u':' + found->port : QString(), walk.barValue(),
                      scanner.addressText(), scanner.portText(), scanner.dotCount(),
                      scanner.digitCount()});
    }
    return stops;
}

// One line per stop for the failure message: the position, " hit" and " new address:port" only
// when set, then the bar value, the quoted address and port texts, and dots/digits.
QString describe(const QList<Stop> &stops) {
    QStringList lines;
    for (const Stop &stop : stops)
        lines << QStringLiteral("%1%2%3 bar %4 '%5' '%6' %7/%8")
                     .arg(stop.position)
                     .arg(stop.hit ? QStringLiteral(" hit") : QString())
                     .arg(stop.found.isEmpty() ? QString() : QStringLiteral(" new ") + stop.found)
                     .arg(stop.barValue)
                     .arg(stop.address, stop.port)
                     .arg(stop.dots)
                     .arg(stop.digits);
    return lines.join(u'\n');
}

// The generator is seeded, so the same seed and alphabet give the same text on every run and a
// failing row can be repeated. bounded(size) picks 0 to size - 1, so a repeated character is drawn
// more often: in "0123456789..::" dot and colon each come up 2 times in 14, and each digit 1 in
// 14.
QString randomText(quint32 seed, const char *alphabet, int length) {
    QRandomGenerator random(seed);
    const int size = int(qstrlen(alphabet));
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[random.bounded(size)]);
    return text;
}

} // namespace

// The hit is given as "address:port", or empty for none.
void AddressScannerTest::firstHit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hit");

    QTest::newRow("in a sentence") << "Join us at 192.168.0.10:27015 tonight"
                                   << "192.168.0.10:27015";
    QTest::newRow("letter after the port") << "10.0.0.1:27015x"
                                           << "10.0.0.1:27015";
    QTest::newRow("in brackets") << "server 1.2.3.4:80 (main)"
                                 << "1.2.3.4:80";
    QTest::newRow("letter before") << "a1.2.3.4:80"
                                   << "1.2.3.4:80";
    // A leading letter is skipped, but a leading digit joins the first group; "91" stays within
    // three digits, so the whole address is the hit.
    QTest::newRow("two-digit first group") << "91.2.3.4:80"
                                           << "91.2.3.4:80";
    QTest::newRow("second colon") << "1.2.3.4:80:90"
                                  << "1.2.3.4:80";
    QTest::newRow("space inside the port") << "1.2.3.4:8 0"
                                           << "1.2.3.4:8";
    QTest::newRow("five-digit port at the end") << "1.2.3.4:12345"
                                                << "1.2.3.4:12345";
    QTest::newRow("port 0") << "11.22.33.44:0"
                            << "11.22.33.44:0";
    QTest::newRow("leading zeros kept") << "001.002.003.004:00080"
                                        << "001.002.003.004:00080";
    // Only digit counts are limited (up to three a group, up to five in the port), not values:
    // groups of 999 and port 99999 still make a hit, and leading zeros stay in the text.
    QTest::newRow("no range test") << "999.999.999.999:99999"
                                   << "999.999.999.999:99999";
    // A fourth digit in a group clears the state and is dropped itself, so of "12345" only "5" is
    // kept (see "fifth digit begins a group" below) and the hit starts there.
    QTest::newRow("fifth digit starts afresh") << "12345.6.7.8:80"
                                               << "5.6.7.8:80";
    // Traced: the colon reads ahead "123456", six digits, so there is no hit; "1" and "2" then
    // join the fourth group as "412", "3" is its fourth digit and clears everything, and "456"
    // starts a new address that ends in ":80".
    QTest::newRow("after a refused six-digit port") << "1.2.3.4:123456.7.8.9:80"
                                                    << "456.7.8.9:80";
    // A port of six digits or more is refused outright rather than cut to five, so nothing is
    // found in it.
    QTest::newRow("six-digit port") << "1.2.3.4:123456"
                                    << "";
    QTest::newRow("seven-digit port") << "1.2.3.4:1234567"
                                      << "";
    QTest::newRow("colon at the end") << "1.2.3.4:"
                                      << "";
    QTest::newRow("letter after the colon") << "1.2.3.4:x80"
                                            << "";
    QTest::newRow("space before the colon") << "1.2.3.4 :80"
                                            << "";
    QTest::newRow("fourth dot") << "1.2.3.4.5:80"
                                << "";
    QTest::newRow("seven groups") << "1.2.3.44.5.6.7:8"
                                  << "";
    QTest::newRow("fourth digit in the first group") << "1234.5.6.7:80"
                                                     << "";
    QTest::newRow("fourth digit in the last group") << "1.2.3.4567:80"
                                                    << "";
    QTest::newRow("two dots") << "1..2.3.4:80"
                              << "";
    QTest::newRow("empty fourth group") << "1.2.3.:80"
                                        << "";
    QTest::newRow("empty text") << ""
                                << "";

    // Beyond the worked examples.
    QTest::newRow("line breaks around") << "first line\n1.2.3.4:27015\r\nlast"
                                        << "1.2.3.4:27015";
    QTest::newRow("later address after a refused port") << "1.2.3.4:123456 5.6.7.8:90"
                                                        << "5.6.7.8:90";
    QTest::newRow("only the first of two") << "1.2.3.4:80 5.6.7.8:90"
                                           << "1.2.3.4:80";
    QTest::newRow("three groups") << "1.2.3:80"
                                  << "";
    // These texts put characters beyond ASCII where a digit would go; the expected results show
    // that such a character neither fills the fourth group nor begins a port, and that one right
    // after a port ends it.
    QTest::newRow("digits of another script")
        << QString::fromUtf8("1.2.3.\xd9\xa4:80 1.2.3.4:\xd9\xa8\xd9\xa0") << "";
    QTest::newRow("full-width digit ends the port")
        << QString::fromUtf8("1.2.3.4:80\xef\xbc\x90") << "1.2.3.4:80";
}

// found must exist exactly when a hit is expected; only then are address and port joined with a
// colon and compared.
void AddressScannerTest::firstHit() {
    QFETCH(QString, text);
    QFETCH(QString, hit);
    AddressScanner scanner;
    const std::optional<AddressScanner::Hit> found = scanner.firstHit(text);
    QCOMPARE(found.has_value(), !hit.isEmpty());
    if (found)
        QCOMPARE(found->address + u':' + found->port, hit);
}

// The state after scanning positions 1 to `upTo` in turn, never clearing in
// between, and what the last step reported.
void AddressScannerTest::stateAfterScanning_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("upTo");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<QString>("addressText");
    QTest::addColumn<QString>("portText");
    QTest::addColumn<int>("dotCount");
    QTest::addColumn<int>("digitCount");

    QTest::newRow("three digits") << "123" << 3 << false << "123"
                                  << "" << 0 << 3;
    // The fourth digit clears the whole state instead of starting a group, and is not kept itself;
    // only the digit after it begins afresh.
    QTest::newRow("fourth digit is dropped") << "1234" << 4 << false << ""
                                             << "" << 0 << 0;
    QTest::newRow("fifth digit begins a group") << "12345" << 5 << false << "5"
                                                << "" << 0 << 1;
    QTest::newRow("dot closes a group") << "12." << 3 << false << "12."
                                        << "" << 1 << 0;
    QTest::newRow("leading dot") << "." << 1 << false << ""
                                 << "" << 0 << 0;
    QTest::newRow("second dot in a row") << "1.2.." << 5 << false << ""
                                         << "" << 0 << 0;
    // Dots past the third are still collected in the address text; only a colon after them clears
    // everything, as the next row shows.
    QTest::newRow("fourth dot is collected") << "1.2.3.4.5" << 9 << false << "1.2.3.4.5"
                                             << "" << 4 << 1;
    QTest::newRow("colon after four dots") << "1.2.3.4.5:80" << 10 << false << ""
                                           << "" << 0 << 0;
    QTest::newRow("colon after two dots") << "1.2.3:80" << 6 << false << ""
                                          << "" << 0 << 0;
    QTest::newRow("colon on an empty fourth group") << "1.2.3.:80" << 7 << false << ""
                                                    << "" << 0 << 0;
    QTest::newRow("colon at the end") << "1.2.3.4:" << 8 << false << ""
                                      << "" << 0 << 0;
    QTest::newRow("colon before a letter") << "1.2.3.4:x80" << 8 << false << ""
                                           << "" << 0 << 0;
    QTest::newRow("space") << "1.2.3.4 " << 8 << false << ""
                           << "" << 0 << 0;
    // A hit leaves address and port in place for the caller to take; digitCount 1 is the length of
    // the last group "4".
    QTest::newRow("hit is left for the caller") << "1.2.3.4:80 " << 8 << true << "1.2.3.4"
                                                << "80" << 3 << 1;
    QTest::newRow("five-digit port up to the end") << "1.2.3.44:12345" << 9 << true << "1.2.3.44"
                                                   << "12345" << 3 << 2;
    // The read-ahead fills portText even for a refused port, and the address stays; hit is false.
    QTest::newRow("six-digit port keeps everything") << "1.2.3.4:123456" << 8 << false << "1.2.3.4"
                                                     << "123456" << 3 << 1;
    QTest::newRow("read-ahead stops at six") << "1.2.3.4:1234567" << 8 << false << "1.2.3.4"
                                             << "123456" << 3 << 1;
    // Traced from upTo 8: the refused port's first digits join the fourth group, "4" then "41"
    // then "412" at upTo 10 with digitCount 3; the "3" at 11 is a fourth digit and clears all.
    QTest::newRow("refused port's digits fill the fourth group")
        << "1.2.3.4:123456" << 10 << false << "1.2.3.412"
        << "123456" << 3 << 3;
    QTest::newRow("and the next one clears all") << "1.2.3.4:123456" << 11 << false << ""
                                                 << "" << 0 << 0;
    // "444" already has three digits, so the first port digit after the colon is its fourth and
    // clears everything at once.
    QTest::newRow("full fourth group clears at the first digit")
        << "1.2.3.444:123456" << 11 << false << ""
        << "" << 0 << 0;
}

void AddressScannerTest::stateAfterScanning() {
    QFETCH(QString, text);
    QFETCH(int, upTo);
    AddressScanner scanner;
    bool hit = false;
    for (int p = 1; p <= upTo; ++p)
        hit = scanner.scanAt(text, p);
    QTEST(hit, "hit");
    QTEST(scanner.addressText(), "addressText");
    QTEST(scanner.portText(), "portText");
    QTEST(scanner.dotCount(), "dotCount");
    QTEST(scanner.digitCount(), "digitCount");
}

// scanAt leaves "1" pending; firstHit must start from a clean scanner, or the leftover would join
// ".2.3.4:80" into a hit.
void AddressScannerTest::firstHitStartsFromACleanState() {
    AddressScanner scanner;
    QVERIFY(!scanner.scanAt(QStringLiteral("1"), 1));
    QCOMPARE(scanner.addressText(), QStringLiteral("1"));
    // Carried over, the "1" would complete this into 1.2.3.4:80.
    QVERIFY(!scanner.firstHit(QStringLiteral(".2.3.4:80")));
}

// After the colon with a six-digit port, address, port and both counts are all set, so clear is
// checked against a full state.
void AddressScannerTest::clearEmptiesEverything() {
    AddressScanner scanner;
    const QString text = QStringLiteral("1.2.3.4:123456");
    for (int p = 1; p <= 8; ++p)
        scanner.scanAt(text, p);
    QVERIFY(!scanner.portText().isEmpty());
    scanner.clear();
    QVERIFY(scanner.addressText().isEmpty());
    QVERIFY(scanner.portText().isEmpty());
    QCOMPARE(scanner.dotCount(), 0);
    QCOMPARE(scanner.digitCount(), 0);
}

// The finder's walks taken in runs must stop where walks of single steps
// stop, with the same state and the same rows found. Texts of 32 characters
// and more are also taken an address at a time, so every case is tried short
// and padded out.
void AddressScannerTest::scanUntilHitStepsAsScanAt_data() {
    QTest::addColumn<QString>("text");
    QStringList texts = {
        QStringLiteral("Join us at 192.168.0.10:27015 tonight"),
        QStringLiteral("12345.6.7.8:80"),
        QStringLiteral("1.2.3.4:123456.7.8.9:80"),
        QStringLiteral("1.2.3.44:123456.7.8.9:80"),
        QStringLiteral("1.2.3.444:1234567.8.9.1:80"),
        QStringLiteral("1.2.3.4:1234567"),
        QStringLiteral("1.2.3.4:5.6.7.8:9"),
        QStringLiteral("1.2.3.4:80:90 1.2.3.4.5:80 1..2.3.4:80 1.2.3.:80 1.2.3.4 :80"),
        QStringLiteral("001.002.003.004:00080 999.999.999.999:99999"),
        QStringLiteral("1.2.3.4.5.6.7.8.9.10.11.12.13.14.15:80"),
        QStringLiteral("1234567.1.2.3:4"),
        QStringLiteral("12345678.1.2.3:4 123456789.1.2.3:4"),
    };
    texts << QString::fromUtf8("1.2.3.\xd9\xa4:80 1.2.3.4:\xd9\xa8\xd9\xa0 1.2.3.4:80\xef\xbc\x90");
    // Four seeds and three alphabets give twelve random texts of 600 characters; the first
    // alphabet doubles dot and colon, and the third mixes in letters and spaces that break
    // addresses.
    for (quint32 seed = 1; seed <= 4; ++seed) {
        texts << randomText(seed, "0123456789..::", 600);
        texts << randomText(seed, "0123456789.:", 600);
        texts << randomText(seed, "0123.:x ", 600);
    }
    // Addresses at every offset in the scanner's blocks of 64 characters,
    // and ports that are cut, refused or followed by more digits there.
    for (int offset = 0; offset < 140; ++offset) {
        texts << QString(offset, u'x') +
                     QStringLiteral("255.255.255.255:123456 1.2.3.4:123456 11.22.33.44:55555 "
                                    "9.8.7.6:1234567 1.2.3.4:8 255.255.255.255:27015\n1.1.1.1:1");
    }
    const QString padding(40, u'x');
    // Every text yields three rows: as is, with 40 letters on each side, and behind "1.2." with
    // "9.9" after it, so the walk enters the text with digits and dots already pending; row names
    // use the first 40 characters.
    for (const QString &text : std::as_const(texts)) {
        QTest::addRow("%s", qPrintable(text.left(40))) << text;
        QTest::addRow("padded %s", qPrintable(text.left(40))) << padding + text + padding;
        QTest::addRow("after digits %s", qPrintable(text.left(40)))
            << QStringLiteral("1.2.") + text + QStringLiteral("9.9");
    }
}

void AddressScannerTest::scanUntilHitStepsAsScanAt() {
    QFETCH(QString, text);
    // Every hit listed goes on at each port's first digit; none listed goes
    // on behind each port, but for repeats; and a mix of the two.
    const std::pair<const char *, FinderWalk::IsListed> listings[] = {
        {"all listed", [](QStringView, QStringView) { return true; }},
        {"none listed", [](QStringView, QStringView) { return false; }},
        {"odd ports listed",
         [](QStringView, QStringView port) { return port.back().unicode() % 2 != 0; }},
    };
    // Stretches of 1, 3 and 17 cut the text at many places, and text.size() + 1 takes it whole in
    // one stretch; with three listings each row makes twelve comparisons.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(17), text.size() + 1}) {
        // For "odd ports listed", port.back() is the port's last character, and an ASCII digit's
        // code has the digit's parity ('0' is 48), so "27015" is listed and "80" is not.
        for (const auto &[listing, isListed] : listings) {
            const QList<Stop> expected = walk(text, piece, isListed, true);
            const QList<Stop> actual = walk(text, piece, isListed, false);
            // The stop lists are printed before the check, since QVERIFY alone reports only that
            // the comparison failed.
            if (actual != expected) {
                qWarning("pieces of %lld, %s\nexpected:\n%s\nactual:\n%s",
                         static_cast<long long>(piece), listing, qPrintable(describe(expected)),
                         qPrintable(describe(actual)));
            }
            QVERIFY(actual == expected);
        }
    }
}

// No application object is made; the scanner and walks run without one.
QTEST_APPLESS_MAIN(AddressScannerTest)
#include "tst_addressscanner.moc"
