#include "addressscanner.h"

void AddressScanner::pushLong(char16_t c) {
    if (m_addressLength == kShortAddress)
        m_longAddress = QString(reinterpret_cast<const QChar *>(m_address), kShortAddress);
    m_longAddress.append(QChar(c));
}

bool AddressScanner::readPort(const QString &text, qsizetype p) {
    // The read-ahead looks one digit further than a port may have, so that a
    // longer number is refused rather than cut short.
    for (int q = 1; q <= kReadAhead; ++q) {
        const qsizetype at = p + q;
        if (at <= text.size() && isDigit(text.at(at - 1).unicode())) {
            const char16_t d = text.at(at - 1).unicode();
            m_port[m_portLength < kReadAhead ? m_portLength : kReadAhead - 1] = d;
            if (m_portLength < kReadAhead)
                ++m_portLength;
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
