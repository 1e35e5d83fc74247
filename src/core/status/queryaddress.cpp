// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/status/queryaddress.h"

namespace {

// A run of 1 to `maxDigits` ASCII digits from `at`, as a decimal number;
// -1 when there is none or it is longer.
int digitsAt(QStringView text, qsizetype &at, int maxDigits) {
    int value = 0;
    int digits = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        // The count is checked before the digit is added, so a fourth digit in a group returns -1
        // at once; "1234" is refused, not read as 123.
        if (++digits > maxDigits)
            return -1;
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
    }
    return digits == 0 ? -1 : value;
}

// Writes the reason only when the caller passed somewhere to put it, and always yields no address.
std::optional<QueryAddress> refuse(QueryAddress::Refusal why, QueryAddress::Refusal *refusal) {
    if (refusal)
        *refusal = why;
    return std::nullopt;
}

} // namespace

std::optional<QueryAddress> QueryAddress::parse(QStringView address, QStringView port,
                                                Refusal *refusal) {
    QueryAddress result;
    qsizetype at = 0;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (at >= address.size() || address[at] != u'.')
                return refuse(Refusal::NotIPv4, refusal);
            ++at;
        }
        const int value = digitsAt(address, at, 3);
        if (value < 0 || value > 255)
            return refuse(Refusal::NotIPv4, refusal);
        result.ipv4 = (result.ipv4 << 8) | quint32(value);
    }
    if (at != address.size())
        return refuse(Refusal::NotIPv4, refusal);
    // After four shifts the top byte is the first group.
    const quint32 first = result.ipv4 >> 24;
    if (first == 0 || first >= 224)
        return refuse(Refusal::NotOneServer, refusal);

    qsizetype portAt = 0;
    const int portValue = digitsAt(port, portAt, 5);
    // An empty port gives -1 from digitsAt; a port such as "27015x" stops short of the end and is
    // refused.
    if (portValue < 1 || portValue > 65535 || portAt != port.size())
        return refuse(Refusal::BadPort, refusal);
    result.port = quint16(portValue);
    return result;
}
