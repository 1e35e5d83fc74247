// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes are a pasted text, decoded as the paste box decodes it, and
// walked as the finder walks it for a.b.c.d:port. Every hit must stand in the
// text exactly as reported, every address that stands clear in the text must
// be found, and the walk in runs must stop where the walk in single steps
// stops.

#include "core/serverlist/addressscanner.h"
#include "core/serverlist/finderwalk.h"
#include "core/text/codepage.h"
#include "fuzzsupport.h"
#include "stepbystepwalk.h"

#include <QSet>

#include <functional>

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

bool sameState(const AddressScanner &a, const AddressScanner &b) {
    return a.addressView() == b.addressView() && a.portView() == b.portView() &&
           a.dotCount() == b.dotCount() && a.digitCount() == b.digitCount();
}

// Walks the text in runs and in single steps side by side, in stretches of
// `stretch` positions, and hands every hit of the walk in single steps to
// `atHit`.
void walkBoth(const QString &text, qsizetype stretch, const FinderWalk::IsListed &isListed,
              const std::function<void(const FinderWalk &)> &atHit) {
    FinderWalk runs(text, isListed, stretch);
    StepByStepWalk steps(text, isListed, stretch);
    while (!steps.isFinished()) {
        require(!runs.isFinished(), "a walk in runs ends where a walk in single steps ends");
        const std::optional<AddressScanner::Hit> fast = runs.walkStretch();
        const std::optional<AddressScanner::Hit> slow = steps.walkStretch();
        require(fast == slow && runs.stoppedAt() == steps.stoppedAt() &&
                    runs.stoppedAtHit() == steps.stoppedAtHit() &&
                    runs.barValue() == steps.barValue() &&
                    sameState(runs.scanner(), steps.scanner()),
                "a walk in runs stops where a walk in single steps stops, in the same state");
        if (steps.stoppedAtHit())
            atHit(steps);
    }
    require(runs.isFinished(), "a walk in runs ends where a walk in single steps ends");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString text =
        CodePage::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    require(text.size() == qsizetype(size), "one character per byte");
    if (text.size() > FinderWalk::kMaxText) {
        FinderWalk walk(text, {});
        require(walk.isFinished() && walk.barValue() == 0 && !walk.walkStretch(),
                "a text over the limit is not walked");
        return 0;
    }

    const auto checkHitOf = [&](const FinderWalk &walk) {
        checkHit(text, walk.stoppedAt() - 1, walk.scanner());
    };

    // Every hit listed, so that after every hit the port's first digit comes
    // next: every address that stands clear is then found.
    const qsizetype piece = size > 0 ? 1 + data[0] % 97 : 1;
    for (const qsizetype stretch : {piece, text.size() + 1}) {
        QSet<qsizetype> hits;
        std::optional<AddressScanner::Hit> first;
        walkBoth(
            text, stretch, [](QStringView, QStringView) { return true; },
            [&](const FinderWalk &walk) {
                checkHitOf(walk);
                if (!first)
                    first = AddressScanner::Hit{walk.scanner().addressText(),
                                                walk.scanner().portText()};
                hits.insert(walk.stoppedAt() - 1);
            });
        AddressScanner scanner;
        require(scanner.firstHit(text) == first, "the first hit is the one the edit dialog takes");
        require(hits.contains(clearAddresses(text)), "every address that stands clear is found");
    }

    // Nothing listed, so that every hit but a repeat is new and the walk goes
    // on behind its port; and a mix of the two.
    const FinderWalk::IsListed others[] = {
        [](QStringView, QStringView) { return false; },
        [](QStringView, QStringView port) { return port.back().unicode() % 2 != 0; },
    };
    for (const FinderWalk::IsListed &isListed : others) {
        for (const qsizetype stretch : {piece, text.size() + 1})
            walkBoth(text, stretch, isListed, checkHitOf);
    }
    return 0;
}
