// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes are a list file or an undo buffer, read as the import and Undo
// and Redo read them. What the user relies on: no row appears that the file
// does not hold as "{" and three field lines, the reader does not depend on
// how the bytes arrive, and what the undo buffer writes reads back as it was.

#include "core/serverlist/entryblocks.h"
#include "core/text/codepage.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"
#include "fuzzsupport.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

using Fuzz::require;

namespace {

// Hands out the bytes a few at a time, as a pipe or a slow disk may, so that
// line ends split across reads are read too.
class TrickleDevice : public QIODevice {
public:
    TrickleDevice(QByteArrayView bytes, qint64 step) : m_bytes(bytes), m_step(step) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 n = std::min({maxSize, m_step, qint64(m_bytes.size() - m_pos)});
        std::copy_n(m_bytes.data() + m_pos, n, data);
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArrayView m_bytes;
    qint64 m_step;
    qsizetype m_pos = 0;
};

EntryBlocks::ReadResult readFrom(QIODevice *device) {
    LineReader in(device);
    return EntryBlocks::read(in);
}

QList<QByteArray> linesFrom(QIODevice *device) {
    LineReader in(device);
    QList<QByteArray> lines;
    QByteArray line;
    while (in.readLine(line))
        lines.append(line);
    return lines;
}

// Every entry is a line "{" and the three lines after it, the blocks in
// order and apart.
bool entriesStandInTheFile(const ServerEntries &entries, const QList<QByteArray> &lines) {
    qsizetype from = 0;
    for (const ServerEntry &entry : entries) {
        bool found = false;
        for (qsizetype k = from; k + 3 < lines.size(); ++k) {
            if (lines[k] == "{" && CodePage::decode(lines[k + 1]) == entry.address &&
                CodePage::decode(lines[k + 2]) == entry.port &&
                CodePage::decode(lines[k + 3]) == entry.name) {
                from = k + 4;
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = Fuzz::splitLines(input);

    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    require(linesFrom(&buffer) == lines, "the line reader ends lines at CR and at CR LF only");
    // Every reader holds a large buffer, which is slow to get under the
    // sanitizers: one small step per input, chosen by its length, is enough
    // for the fuzzer to put a CR at the end of a read.
    const qint64 step = 1 + qint64(size % 3);
    {
        TrickleDevice trickle(input, step);
        require(linesFrom(&trickle) == lines, "lines do not depend on how the bytes arrive");
    }

    buffer.seek(0);
    const EntryBlocks::ReadResult result = readFrom(&buffer);
    require(entriesStandInTheFile(result.entries, lines),
            "every entry is a line \"{\" and the three lines after it, in file order");
    require(result.entries.size() <= lines.count(QByteArray("{")),
            "no more entries than lines \"{\"");
    if (!result.complete) {
        bool braceNearEnd = false;
        for (qsizetype k = std::max<qsizetype>(0, lines.size() - 3); k < lines.size(); ++k)
            braceNearEnd = braceNearEnd || lines[k] == "{";
        require(braceNearEnd, "a read fails only on a block cut short by the end of the file");
    }
    {
        TrickleDevice trickle(input, step);
        const EntryBlocks::ReadResult again = readFrom(&trickle);
        require(again.entries == result.entries && again.complete == result.complete,
                "the entries do not depend on how the bytes arrive");
    }

    // The undo buffer writes the entries read and reads them back.
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    LineWriter out(&written);
    EntryBlocks::write(out, result.entries);
    require(out.ok(), "the entries are written");
    written.close();
    written.open(QIODevice::ReadOnly);
    const EntryBlocks::ReadResult back = readFrom(&written);
    require(back.complete && back.entries == result.entries,
            "entries read from a file are written and read back unchanged");
    return 0;
}
