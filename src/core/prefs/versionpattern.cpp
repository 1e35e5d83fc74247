// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/prefs/versionpattern.h"

namespace VersionPattern {

bool matches(QStringView text) {
    if (text.size() != 7)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool wanted = i % 2 == 0 ? (c >= u'0' && c <= u'9') : c == u'.';
        if (!wanted)
            return false;
    }
    return true;
}

} // namespace VersionPattern
