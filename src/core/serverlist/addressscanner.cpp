#include "addressscanner.h"

#include <algorithm>

void AddressScanner::pushLong(char16_t c) {
    if (m_addressLength == kShortAddress)
        m_longAddress = QString(reinterpret_cast<const QChar *>(m_address), kShortAddress);
    m_longAddress.append(QChar(c));
}

bool AddressScanner::readPort(const QString &text, qsizetype p) {
    // The read-ahead looks one digit further than a port may have, so that a
    // longer number is refused rather than cut short. Positions past the end
    // of the text are not digits.
    const char16_t *ahead = reinterpret_cast<const char16_t *>(text.constData()) + p;
    const qsizetype available = std::min<qsizetype>(kReadAhead, text.size() - p);
    int digits = 0;
    while (digits < available && isDigit(ahead[digits]))
        ++digits;
    if (digits == 0) {
        clear();
        return false;
    }
    std::copy(ahead, ahead + digits, m_port);
    m_portLength = digits;
    // Six digits: not a port. Nothing is cleared here; the caller steps on to
    // the first digit, and the fourth group overflows within three positions.
    return digits < kReadAhead;
}

std::optional<AddressScanner::Hit> AddressScanner::firstHit(const QString &text) {
    clear();
    for (qsizetype p = 1; p <= text.size(); ++p) {
        if (scanAt(text, p))
            return Hit{addressText(), portText()};
    }
    return std::nullopt;
}

QString AddressScanner::addressText() const {
    if (m_addressLength > kShortAddress)
        return m_longAddress;
    return QString(reinterpret_cast<const QChar *>(m_address), m_addressLength);
}

QString AddressScanner::portText() const {
    return QString(reinterpret_cast<const QChar *>(m_port), m_portLength);
}
