// The bytes are a pasted text, decoded as the paste box decodes it, and
// scanned position by position for a.b.c.d:port. Every hit must stand in the
// text exactly as reported, and every address that stands clear in the text
// must be found.

#include "fuzzsupport.h"
#include "scannerwalk.h"
#include "serverlist/addressscanner.h"
#include "text/codepage.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

using Fuzz::require;

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Digits from `from` (0-based) on, at most `most` of them.
qsizetype digitsAt(const QString &text, qsizetype from, qsizetype most) {
    qsizetype n = 0;
    while (from + n < text.size() && n < most && isDigit(text[from + n]))
        ++n;
    return n;
}

bool isAddress(const QString &address) {
    const QStringList groups = address.split(u'.');
    if (groups.size() != 4)
        return false;
    for (const QString &group : groups) {
        if (group.isEmpty() || group.size() > 3 || digitsAt(group, 0, 3) != group.size())
            return false;
    }
    return true;
}

// The hit at the colon at 0-based `colon` stands in the text as address,
// ":" and port, followed by a non-digit or the end.
void checkHit(const QString &text, qsizetype colon, const AddressScanner &scanner) {
    const QString &address = scanner.addressText();
    const QString &port = scanner.portText();
    require(isAddress(address), "an address is four groups of one to three digits");
    require(port.size() >= 1 && port.size() <= 5 && digitsAt(port, 0, 5) == port.size(),
            "a port is one to five digits");
    require(colon >= address.size() && text.mid(colon - address.size(), address.size()) == address,
            "the address stands in the text just before the colon");
    require(text[colon] == u':', "the hit is reported at its colon");
    require(text.mid(colon + 1, port.size()) == port, "the port stands just after the colon");
    const qsizetype after = colon + 1 + port.size();
    require(after == text.size() || !isDigit(text[after]),
            "the port is followed by a non-digit or the end of the text");
}

// Colons (0-based) of the addresses that stand clear in the text: not
// after a digit or a dot, with a port of one to five digits that no digit
// follows.
QSet<qsizetype> clearAddresses(const QString &text) {
    QSet<qsizetype> colons;
    for (qsizetype start = 0; start < text.size(); ++start) {
        if (start > 0 && (isDigit(text[start - 1]) || text[start - 1] == u'.'))
            continue;
        qsizetype at = start;
        bool ok = true;
        for (int group = 0; group < 4 && ok; ++group) {
            const qsizetype n = digitsAt(text, at, 4);
            ok = n >= 1 && n <= 3;
            at += n;
            if (ok && group < 3) {
                ok = at < text.size() && text[at] == u'.';
                ++at;
            }
        }
        if (!ok || at >= text.size() || text[at] != u':')
            continue;
        const qsizetype port = digitsAt(text, at + 1, 6);
        if (port >= 1 && port <= 5)
            colons.insert(at);
    }
    return colons;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text =
        CodePage::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    require(text.size() == qsizetype(size), "one character per byte");

    // Scanned as the finder scans for an address already listed: after every
    // hit the scanner is cleared and the port's first digit comes next.
    AddressScanner scanner;
    QSet<qsizetype> hits;
    std::optional<AddressScanner::Hit> first;
    for (qsizetype p = 1; p <= text.size(); ++p) {
        if (!scanner.scanAt(text, p))
            continue;
        checkHit(text, p - 1, scanner);
        if (!first)
            first = AddressScanner::Hit{scanner.addressText(), scanner.portText()};
        hits.insert(p - 1);
        scanner.clear();
    }
    require(scanner.firstHit(text) == first, "the first hit is the one the edit dialog takes");
    require(hits.contains(clearAddresses(text)), "every address that stands clear is found");

    // Walked in runs of positions, as the finder walks, the scanner must stop
    // where single steps stop and hold the same state there.
    const qsizetype piece = size > 0 ? 1 + data[0] % 97 : 1;
    for (const bool skipPorts : {false, true}) {
        for (const qsizetype length : {piece, text.size() + 1}) {
            require(ScannerWalk::walk(text, length, skipPorts, ScannerWalk::inRuns) ==
                        ScannerWalk::walk(text, length, skipPorts, ScannerWalk::stepByStep),
                    "a walk in runs stops where a walk in single steps stops, in the same state");
        }
    }

    // Scanned as the finder scans when it adds each hit: on after the port.
    scanner.clear();
    for (qsizetype p = 1; p <= text.size(); ++p) {
        if (!scanner.scanAt(text, p))
            continue;
        checkHit(text, p - 1, scanner);
        const qsizetype port = scanner.portText().size();
        scanner.clear();
        p += port;
    }
    return 0;
}
