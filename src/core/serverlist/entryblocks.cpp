// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/entryblocks.h"

#include "core/text/codepage.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

namespace {

QString singleLine(const QString &text) {
    // Each '\r' becomes a space, so "a\rb" is written as "a b"; text without one is returned
    // unchanged.
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString copy = text;
    copy.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return copy;
}

} // namespace

namespace EntryBlocks {

void write(LineWriter &out, const ServerEntries &entries) {
    for (const ServerEntry &entry : entries) {
        // Each entry is a "{" line, then its address, port and name on one line each, the order
        // read takes them back in.
        out.writeLine("{");
        out.writeText(singleLine(entry.address));
        out.writeText(singleLine(entry.port));
        out.writeText(singleLine(entry.name));
    }
}

ReadResult read(LineReader &in) {
    ReadResult result;
    QByteArray line;
    while (in.readLine(line)) {
        if (line == "{") {
            QByteArray fields[3];
            for (QByteArray &field : fields) {
                // An entry cut short by the end of input marks the result incomplete and returns
                // the entries read so far.
                if (!in.readLine(field)) {
                    result.complete = false;
                    return result;
                }
            }
            result.entries.append({CodePage::decode(fields[0]), CodePage::decode(fields[1]),
                                   CodePage::decode(fields[2])});
        } else if (line.startsWith('@')) {
            // A line starting with '@' ends the blocks; any other line between blocks is skipped.
            break;
        }
    }
    if (in.hasError())
        result.complete = false;
    return result;
}

} // namespace EntryBlocks
