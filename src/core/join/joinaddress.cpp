// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/joinaddress.h"

namespace {

// A run of 1 to `maxDigits` ASCII digits from `at`, as a decimal number;
// -1 when there is none or it is longer.
int digitsAt(QStringView text, qsizetype &at, int maxDigits) {
    int value = 0;
    int digits = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        if (++digits > maxDigits)
            return -1;
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
    }
    return digits == 0 ? -1 : value;
}

std::optional<JoinAddress> refuse(JoinAddress::Refusal why, JoinAddress::Refusal *refusal) {
    if (refusal)
        *refusal = why;
    return std::nullopt;
}

} // namespace

QString JoinAddress::text() const {
    return address + QLatin1Char(':') + QString::number(port);
}

std::optional<JoinAddress> JoinAddress::parse(QStringView address, QStringView port,
                                              Refusal *refusal) {
    int groups[4] = {};
    qsizetype at = 0;
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (at >= address.size() || address[at] != u'.')
                return refuse(Refusal::NotIPv4, refusal);
            ++at;
        }
        groups[group] = digitsAt(address, at, 3);
        if (groups[group] < 0 || groups[group] > 255)
            return refuse(Refusal::NotIPv4, refusal);
    }
    if (at != address.size())
        return refuse(Refusal::NotIPv4, refusal);
    if (groups[0] == 0 || groups[0] >= 224)
        return refuse(Refusal::NotOneServer, refusal);

    qsizetype portAt = 0;
    const int portValue = digitsAt(port, portAt, 5);
    if (portValue < 1 || portValue > 65535 || portAt != port.size())
        return refuse(Refusal::BadPort, refusal);

    JoinAddress result;
    result.address =
        QStringLiteral("%1.%2.%3.%4").arg(groups[0]).arg(groups[1]).arg(groups[2]).arg(groups[3]);
    result.port = quint16(portValue);
    return result;
}
