// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/codepage.h"

#include <array>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// Windows-1252 for bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// On Windows the files are in the system's ANSI code page. Where that is
// Windows-1252 (western Windows, and everywhere else by our choice) the table
// below keeps every byte; another code page goes through the system.
bool systemCodePageIsOther() {
#ifdef Q_OS_WIN
    static const bool other = GetACP() != 1252;
    return other;
#else
    return false;
#endif
}

} // namespace

namespace CodePage {

QString decode(QByteArrayView bytes) {
    if (systemCodePageIsOther())
        return QString::fromLocal8Bit(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray encode(QStringView text) {
    if (systemCodePageIsOther())
        return text.toLocal8Bit();
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the BMP is one character to the user and one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes[n++] = encodeChar(c.unicode());
    }
    bytes.truncate(n);
    return bytes;
}

} // namespace CodePage
