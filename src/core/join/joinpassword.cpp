// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/joinpassword.h"

namespace {

std::optional<JoinPassword::Refusal> refusalOf(const QString &text) {
    using Refusal = JoinPassword::Refusal;
    if (text.isEmpty())
        return Refusal::Empty;
    // The first offending character decides the refusal, so "a;\"" is refused as CommandSeparator,
    // not Quote.
    for (const QChar c : text) {
        if (c == u';')
            return Refusal::CommandSeparator;
        if (c == u'"')
            return Refusal::Quote;
        if (c.category() == QChar::Other_Control)
            return Refusal::ControlCharacter;
    }
    // The sign is checked only after the scan, so "+a;b" is reported as CommandSeparator.
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        return Refusal::LeadingSign;
    return std::nullopt;
}

} // namespace

std::optional<JoinPassword> JoinPassword::check(const QString &text, Refusal *refusal) {
    // `refusal` is written only when the text is refused.
    if (const std::optional<Refusal> why = refusalOf(text)) {
        if (refusal)
            *refusal = *why;
        return std::nullopt;
    }
    return JoinPassword(text);
}
