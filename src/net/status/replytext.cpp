// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/status/replytext.h"

#include "core/text/codepage.h"

#include <algorithm>

namespace ReplyText {

QString decode(QByteArrayView bytes) {
    // Bytes that are not valid UTF-8 go to the code page as a whole, not byte by byte.
    QString text = bytes.isValidUtf8() ? QString::fromUtf8(bytes) : CodePage::decode(bytes);
    if (text.size() > kMaxLength) {
        qsizetype cut = kMaxLength;
        // If the last unit kept would be the first half of a surrogate pair, the cut moves back to
        // 255, so no half character is kept.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

QString kept(QByteArrayView bytes) {
    return withoutControls(decode(bytes));
}

QString withoutControls(QString text) {
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
    };
    // Most texts have none; those are handed back without a copy.
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    // Characters are replaced one for one, so the length does not change: "a\tb" becomes "a b".
    std::replace_if(text.begin(), text.end(), isControl, QChar(u' '));
    return text;
}

} // namespace ReplyText
