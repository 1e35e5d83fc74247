#pragma once

// Walks a text through an AddressScanner as the finder does, for the tests
// and the fuzz target that hold a walk in runs against a walk in single
// steps. Header only: the core tests and the fuzz targets link no support
// library.

#include "serverlist/addressscanner.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace ScannerWalk {

// Where a walk stopped and the scanner's whole state there.
struct Stop {
    qsizetype position = 0;
    bool hit = false;
    QString address;
    QString port;
    int dots = 0;
    int digits = 0;
    friend bool operator==(const Stop &, const Stop &) = default;
};

// Positions `from` to `to`, one scanAt after another, up to the first hit.
inline qsizetype stepByStep(AddressScanner &scanner, const QString &text, qsizetype from,
                            qsizetype to) {
    for (qsizetype p = from; p <= to; ++p) {
        if (scanner.scanAt(text, p))
            return p;
    }
    return 0;
}

inline qsizetype inRuns(AddressScanner &scanner, const QString &text, qsizetype from,
                        qsizetype to) {
    return scanner.scanUntilHit(text, from, to);
}

// Walks the whole text in pieces of `piece` positions, going on after the
// port of every hit or at its first digit, and notes the state at the end
// of every piece and at every hit. `scan` is stepByStep, inRuns or alike.
template <typename Scan>
QList<Stop> walk(const QString &text, qsizetype piece, bool skipPorts, const Scan &scan) {
    AddressScanner scanner;
    QList<Stop> stops;
    qsizetype p = 1;
    while (p <= text.size()) {
        const qsizetype last = std::min(text.size(), p + piece - 1);
        const qsizetype hit = scan(scanner, text, p, last);
        stops.append({hit ? hit : last, hit != 0, scanner.addressText(), scanner.portText(),
                      scanner.dotCount(), scanner.digitCount()});
        if (!hit) {
            p = last + 1;
            continue;
        }
        p = hit + 1 + (skipPorts ? scanner.portText().size() : 0);
        scanner.clear();
    }
    return stops;
}

} // namespace ScannerWalk
