// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the fuzz targets: a property check that stops the run where
// libFuzzer can see it, and a line splitter written apart from LineReader so
// that the checks do not trust the code they check.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// A broken property is a finding like a crash: libFuzzer keeps the input
// that caused the abort.
inline void require(bool holds, const char *property) {
    if (holds)
        return;
    std::fprintf(stderr, "\n*** property broken: %s\n", property);
    std::abort();
}

// A line ends at CR or at CR LF; a lone LF belongs to the line; a last line
// without a terminator is still a line, and an empty input has no line.
inline QList<QByteArray> splitLines(QByteArrayView bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != '\r') {
            ++i;
            continue;
        }
        lines.append(bytes.sliced(start, i - start).toByteArray());
        i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < bytes.size())
        lines.append(bytes.sliced(start).toByteArray());
    return lines;
}

// Whether `part` can be had from `whole` by leaving lines out.
inline bool isSubsequence(const QList<QByteArray> &part, const QList<QByteArray> &whole) {
    qsizetype j = 0;
    for (const QByteArray &line : part) {
        while (j < whole.size() && whole[j] != line)
            ++j;
        if (j == whole.size())
            return false;
        ++j;
    }
    return true;
}

inline void writeFile(const QString &path, QByteArrayView bytes) {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate),
            "the scratch folder is writable");
    require(file.write(bytes.data(), bytes.size()) == bytes.size(), "the input is written whole");
}

inline QByteArray readFile(const QString &path) {
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "a file the program wrote can be read back");
    return file.readAll();
}

} // namespace Fuzz
