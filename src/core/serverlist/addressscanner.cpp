#include "addressscanner.h"

namespace {
// The read-ahead looks one digit further than a port may have, so that a
// longer number is refused rather than cut short.
constexpr qsizetype kReadAhead = 6;
} // namespace

AddressScanner::AddressScanner() {
    // Room for an address and a port, kept across clearings: the scanner
    // runs once per character of a pasted page, and allocating at every
    // digit after a clearing would cost more than the scan itself.
    addressText.reserve(16);
    portText.reserve(8);
}

void AddressScanner::clear() {
    addressText.truncate(0);
    portText.truncate(0);
    dotCount = 0;
    digitCount = 0;
}

bool AddressScanner::scanAt(const QString &text, qsizetype p) {
    const QChar c = text.at(p - 1);
    // Most characters of a text are neither digits nor dots nor colons and
    // meet a scanner that holds nothing: nothing to do.
    if (digitCount == 0 && dotCount == 0 && c != u'.' && c != u':' && !isDigit(c) &&
        addressText.isEmpty() && portText.isEmpty())
        return false;
    if (isDigit(c) && digitCount < 3) {
        addressText.append(c);
        ++digitCount;
        return false;
    }
    if (c == u'.' && digitCount > 0) {
        addressText.append(c);
        digitCount = 0;
        ++dotCount;
        return false;
    }
    if (c == u':' && dotCount == 3 && digitCount > 0)
        return readPort(text, p);
    // A fourth digit in a row lands here too: it is dropped, and only the
    // digit after it may begin a new address.
    clear();
    return false;
}

bool AddressScanner::readPort(const QString &text, qsizetype p) {
    for (qsizetype q = 1; q <= kReadAhead; ++q) {
        const qsizetype at = p + q;
        if (at <= text.size() && isDigit(text.at(at - 1))) {
            portText.append(text.at(at - 1));
            continue;
        }
        if (q == 1) {
            clear();
            return false;
        }
        return true;
    }
    // Six digits: not a port. Nothing is cleared here; the caller steps on to
    // the first digit, and the fourth group overflows within three positions.
    return false;
}

std::optional<AddressScanner::Hit> AddressScanner::firstHit(const QString &text) {
    clear();
    for (qsizetype p = 1; p <= text.size(); ++p) {
        if (scanAt(text, p))
            return Hit{addressText, portText};
    }
    return std::nullopt;
}
