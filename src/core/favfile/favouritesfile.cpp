// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favouritesfile.h"

#include "core/favfile/favfileformat.h"
#include "core/text/atomicfile.h"
#include "core/text/codepage.h"
#include "core/text/filechecks.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

QByteArrayView withoutLeadingBlanks(QByteArrayView line) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == '\t' || line[i] == ' '))
        ++i;
    return line.sliced(i);
}

// Whether the line holds `brace` alone after leading blanks. Most lines of
// a block end in a quote, so their last character settles it at once.
bool isBraceLine(QByteArrayView line, char brace) {
    return !line.isEmpty() && line.back() == brace && withoutLeadingBlanks(line).size() == 1;
}

// Whether the line is what a write cut off inside a server line leaves: the
// indentation and the start of the word, at most. Between blocks the game
// would take those letters for a key and pair them with the next block's
// "server", losing that block.
bool isStartOfAServerLine(QByteArrayView line) {
    const QByteArrayView bare = withoutLeadingBlanks(line);
    return !line.isEmpty() && bare.size() < 6 && QByteArrayView("server").startsWith(bare);
}

// Whether the last line of a block cut short is only the part of a line that
// the interrupted write got to. Whole lines of a block are braces or a key
// and its value, each in quotes; anything less would pair with the closing
// lines written after it, or (with a quote left open) swallow them.
bool isCutOffLine(QByteArrayView line) {
    if (isBraceLine(line, '{') || isBraceLine(line, '}'))
        return false;
    const auto quotes = std::count(line.begin(), line.end(), '"');
    return quotes < 4 || quotes % 2 != 0 || !line.endsWith('"');
}

// Lines with one step of push-back, for re-reading a line that turned out
// not to belong to the block being read. A line is valid until the next call.
class LineSource {
public:
    explicit LineSource(LineReader &in) : m_in(in) {}
    bool next(QByteArrayView &line) {
        if (m_hasPushed) {
            m_hasPushed = false;
            line = m_pushed;
            return true;
        }
        return m_in.readLine(line);
    }
    void pushBack(QByteArrayView line) {
        m_pushed = line.toByteArray();
        m_hasPushed = true;
    }
    // Whether the line just read was the file's last. This may move the
    // reader's buffer: the line just read is no longer valid after it.
    bool atEnd() { return !m_hasPushed && m_in.atEnd(); }

private:
    LineReader &m_in;
    QByteArray m_pushed;
    bool m_hasPushed = false;
};

// The lines carried over, and the levels they leave open. The save puts the
// favourites after these lines and reads them as part of the list, so the
// lines must end at the list's own level, as they began.
class CarriedLines {
public:
    CarriedLines(LineWriter &out, bool openingBrace) : m_out(out), m_openingBrace(openingBrace) {}

    // A line between blocks.
    void betweenBlocks(QByteArrayView line, LineSource &source) {
        if (isStartOfAServerLine(line)) {
            // Such a line is a cut only where nothing follows it but the
            // file's end (and the "}" that the repair put there); it waits
            // until something is written after it.
            m_cutCandidates.append(line.toByteArray());
            return;
        }
        if (line == "}") {
            // The file's own closing brace is written again at save, after
            // the favourites; one that is not the last line would end the
            // list there for the game, unless it closes a level that a loose
            // line opened.
            if (m_level > 1 && !source.atEnd()) {
                write("}");
                --m_level;
            }
            return;
        }
        if (isBraceLine(line, '{')) {
            // A first line "{" is the list's own opening line.
            if (!(m_written == 0 && m_cutCandidates.isEmpty() && line == "{"))
                ++m_level;
        } else if (isBraceLine(line, '}')) {
            // At the list's own level it would end the list, as the closing
            // lines that earlier versions left loose between blocks did.
            if (m_level == 1)
                return;
            --m_level;
        }
        write(line);
    }
    // A whole block, each line ended by CR LF.
    void block(QByteArrayView bytes) {
        startList(false);
        writeCandidates();
        m_out.writeRaw(bytes);
        ++m_written;
    }
    void write(QByteArrayView line) {
        startList(line == "{" && m_cutCandidates.isEmpty());
        writeCandidates();
        m_out.writeLine(line);
        ++m_written;
    }
    void finish() {
        m_cutCandidates.clear();
        for (; m_level > 1; --m_level)
            m_out.writeLine(QByteArray(m_level - 1, '\t') + '}');
        startList(false);
    }

private:
    void startList(bool isBrace) {
        if (m_openingBrace && m_written == 0 && !isBrace) {
            m_out.writeLine("{");
            ++m_written;
        }
    }

    void writeCandidates() {
        for (const QByteArray &line : std::as_const(m_cutCandidates)) {
            m_out.writeLine(line);
            ++m_written;
        }
        m_cutCandidates.clear();
    }

    LineWriter &m_out;
    bool m_openingBrace;
    QByteArrayList m_cutCandidates;
    qsizetype m_written = 0;
    int m_level = 1;
};

// The lines of one server block, kept in one buffer that is reused from
// block to block: a large file has tens of thousands of blocks.
class BlockLines {
public:
    void clear() {
        m_used = 0;
        m_starts.clear();
    }
    void dropLast() {
        m_used = m_starts.back();
        m_starts.pop_back();
    }
    void append(QByteArrayView line) {
        const std::size_t at = m_used;
        const std::size_t size = std::size_t(line.size());
        if (at + size + 2 > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, at + size + 2 + 4096));
        std::memcpy(m_bytes.data() + at, line.data(), size);
        m_bytes[at + size] = '\r';
        m_bytes[at + size + 1] = '\n';
        m_used = at + size + 2;
        m_starts.push_back(at);
    }
    qsizetype size() const { return qsizetype(m_starts.size()); }
    QByteArrayView line(qsizetype i) const {
        const std::size_t begin = m_starts[std::size_t(i)];
        const std::size_t end =
            std::size_t(i) + 1 < m_starts.size() ? m_starts[std::size_t(i) + 1] : m_used;
        return QByteArrayView(m_bytes.data() + begin, qsizetype(end - begin - 2));
    }
    // Every line, each ended by CR LF.
    QByteArrayView all() const { return QByteArrayView(m_bytes.data(), qsizetype(m_used)); }

private:
    std::vector<char> m_bytes;
    std::size_t m_used = 0;
    std::vector<std::size_t> m_starts;
};

// Whether the block has its favourite line and that line's value is 1.
bool isFavouriteFlag(const BlockLines &block) {
    if (block.size() <= FavFile::kFavoriteLine)
        return false;
    const QByteArrayView flag = block.line(FavFile::kFavoriteLine);
    return flag.size() >= 2 && flag[flag.size() - 2] == '1';
}

// Adds the favourite whose block this is to the list, when its lines are
// long enough to cut the server from. The version is taken from the block
// where it has one (a block cut short may not).
bool readFavourite(const BlockLines &block, FavFile::SplitResult &split, bool &versionRead,
                   QByteArray &versionBytes) {
    using namespace FavFile;
    if (block.line(kAddressLine).size() < 14 || block.line(kPortLine).size() < 11 ||
        block.line(kNameLine).size() < 11)
        return false;
    split.favourites.append({CodePage::decode(cutValue(block.line(kAddressLine), 14)),
                             CodePage::decode(cutValue(block.line(kPortLine), 11)),
                             CodePage::decode(cutValue(block.line(kNameLine), 11))});
    if (block.size() <= kVersionLine)
        return true;
    // Every favourite carries the version; it is read again only where it
    // changes.
    const QByteArrayView version = cutValue(block.line(kVersionLine), 16);
    if (!versionRead || version != versionBytes) {
        versionRead = true;
        versionBytes = version.toByteArray();
        split.saveVersion = CodePage::decode(version);
    }
    return true;
}

} // namespace

namespace FavFile {

WholeCheck checkWhole(const QString &favsPath) {
    WholeCheck check;
    QFile file(favsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        check.result = FileResult::failure(favsPath, file.errorString());
        return check;
    }
    // Only the end of the file decides, so only the end is read: the last
    // line is "}" when the file ends in "}", an optional CR or CR LF after
    // it, and before it the start of the file or a line end.
    const qint64 size = file.size();
    check.empty = size == 0;
    const qint64 tailSize = std::min<qint64>(size, 5);
    if (!file.seek(size - tailSize)) {
        check.result = FileResult::failure(favsPath, file.errorString());
        return check;
    }
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize) {
        check.result = FileResult::failure(favsPath, file.errorString());
        return check;
    }
    QByteArrayView rest(tail);
    check.endsWithLineEnd = rest.endsWith('\r') || rest.endsWith("\r\n");
    if (rest.endsWith("\r\n"))
        rest.chop(2);
    else if (rest.endsWith('\r'))
        rest.chop(1);
    if (rest.endsWith('}')) {
        rest.chop(1);
        const bool lineStart = rest.isEmpty() ? size - tailSize + rest.size() == 0
                                              : rest.endsWith('\r') || rest.endsWith("\r\n");
        check.whole = lineStart;
    }
    return check;
}

FileResult repair(const QString &favsPath, const WholeCheck &check) {
    QFile file(favsPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return FileResult::failure(favsPath, file.errorString());
    const qint64 oldSize = file.size();
    LineWriter out(&file);
    if (!check.empty && !check.endsWithLineEnd)
        out.writeRaw("\r\n");
    out.writeLine("}");
    if (!out.ok() || !file.flush()) {
        const QString reason = out.ok() ? file.errorString() : out.errorString();
        file.resize(oldSize);
        return FileResult::failure(favsPath, reason);
    }
    return FileResult::success();
}

SplitResult splitLines(LineReader &in, LineWriter &out, const QString &initialVersion,
                       bool openingBrace) {
    SplitResult split;
    split.saveVersion = initialVersion;
    LineSource source(in);
    CarriedLines carried(out, openingBrace);

    BlockLines block;
    QByteArray versionBytes;
    bool versionRead = false;
    QByteArrayView line;
    while (!out.failed() && source.next(line)) {
        if (!isServerLine(line)) {
            carried.betweenBlocks(line, source);
            continue;
        }

        block.clear();
        block.append(line);
        // The game opens a server's block at the "{" after its server line.
        // A damaged opening line that still begins with it opens the block;
        // one that does not (a cut left only its TAB, a line lost) gets an
        // opening line of its own, or the block's closing line would end
        // the list for the game. Only the file's end leaves a server line
        // without a block.
        QByteArrayView opening;
        bool hasOpening = source.next(opening);
        if (hasOpening && opening == "}" && source.atEnd()) {
            source.pushBack("}");
            hasOpening = false;
        }
        if (!hasOpening) {
            // Left alone, the server line would take whatever the save puts
            // after it as its block, the favourites included.
            ++split.malformedBlocks;
            block.append("\t{");
            block.append("\t}");
            carried.block(block.all());
            continue;
        }
        // (atEnd() may have moved the line that `opening` points to.)
        if (withoutLeadingBlanks(opening).startsWith('{') && opening != "}") {
            block.append(opening);
        } else {
            block.append("\t{");
            source.pushBack(opening == "}" ? QByteArrayView("}") : opening);
        }

        // The block ends at the line that closes the level its opening line
        // opened, so sub-blocks inside a server block stay inside it.
        int depth = 1;
        bool closed = false;
        QByteArrayView next;
        while (source.next(next)) {
            if (next == "}") {
                // The file's own closing brace: this block was cut short.
                if (source.atEnd()) {
                    source.pushBack("}");
                    break;
                }
                // Anywhere else the line closes a level, whatever its
                // indentation lost.
                block.append("}");
                if (--depth == 0) {
                    closed = true;
                    break;
                }
                continue;
            }
            block.append(next);
            if (isBraceLine(next, '{')) {
                ++depth;
            } else if (isBraceLine(next, '}') && --depth == 0) {
                closed = true;
                break;
            }
        }

        if (!closed) {
            // A block cut short: its last line is the part of a line that the
            // interrupted write got to, and left as it is it would pair with
            // (or, inside a quote, swallow) the closing lines below.
            if (block.size() > 2 && isCutOffLine(block.line(block.size() - 1)))
                block.dropLast();
            // A favourite cut short is still a favourite to the game, so it
            // is one in the list too, saved whole from there; one whose
            // server the list cannot read goes with the cut, rather than be
            // a favourite the player can neither see nor remove.
            if (isFavouriteFlag(block)) {
                if (readFavourite(block, split, versionRead, versionBytes))
                    continue;
                ++split.malformedBlocks;
                continue;
            }
            ++split.malformedBlocks;
            // A block left open would take in everything the save puts after
            // it, the favourites included, at the next load and in the game
            // alike: the levels it opened are closed after it.
            for (; depth > 0; --depth)
                block.append(QByteArray(depth, '\t') + '}');
            carried.block(block.all());
            continue;
        }
        const qsizetype closing = block.size() - 1;
        if (closing <= kFavoriteLine) {
            ++split.malformedBlocks;
            carried.block(block.all());
            continue;
        }
        if (!isFavouriteFlag(block)) {
            carried.block(block.all());
            continue;
        }
        if (closing <= kVersionLine || !readFavourite(block, split, versionRead, versionBytes)) {
            ++split.malformedBlocks;
            carried.block(block.all());
            continue;
        }
    }
    carried.finish();
    return split;
}

SplitResult split(const QString &favsPath, const QString &tempPath, const QString &initialVersion,
                  const QString &loadedCopyPath) {
    const auto failed = [&initialVersion](const FileResult &result) {
        SplitResult none;
        none.saveVersion = initialVersion;
        none.result = result;
        return none;
    };
    QFile favs(favsPath);
    if (!favs.open(QIODevice::ReadOnly))
        return failed(FileResult::failure(favsPath, favs.errorString()));
    AtomicFile temp(tempPath, AtomicFile::Durability::Scratch);
    if (const FileResult opened = temp.open(); !opened)
        return failed(opened);
    std::optional<AtomicFile> copy;
    if (!loadedCopyPath.isEmpty()) {
        copy.emplace(loadedCopyPath, AtomicFile::Durability::Scratch);
        if (const FileResult opened = copy->open(); !opened)
            return failed(opened);
    }

    LineReader in(&favs);
    LineWriter out(&temp.file());
    // The fingerprint and the copy are made of the very bytes the split
    // reads, so they describe the file the list came from even if another
    // program writes it a moment later.
    ContentFingerprint fingerprint;
    bool copied = true;
    in.setChunkObserver([&](QByteArrayView bytes) {
        fingerprint.add(bytes);
        if (copy && copied)
            copied = copy->file().write(bytes.data(), bytes.size()) == bytes.size();
    });
    SplitResult split = splitLines(in, out, initialVersion, false);
    in.setChunkObserver({});
    split.fingerprint = fingerprint;

    if (in.hasError())
        split.result = FileResult::failure(favsPath, in.errorString());
    else if (!out.ok())
        split.result = FileResult::failure(tempPath, out.errorString());
    else if (!copied)
        split.result = FileResult::failure(loadedCopyPath, copy->file().errorString());
    else {
        split.result = copy ? copy->commit() : FileResult::success();
        if (split.result)
            split.result = temp.commit();
    }
    if (!split.result)
        split.favourites.clear();
    return split;
}

FileResult rebuild(const QString &favsPath, const QString &tempPath, const ServerEntries &entries,
                   const QString &saveVersion, const QString &backupPath,
                   const QString &backupSource, const ContentFingerprint *expected) {
    // Players mark the file read-only to keep it as it is; that is respected
    // rather than replaced behind their back.
    if (isMarkedReadOnly(favsPath))
        return readOnlyFailure(favsPath);

    QFile temp(tempPath);
    if (!temp.open(QIODevice::ReadOnly))
        return FileResult::failure(tempPath, temp.errorString());
    const qint64 tempSize = temp.size();
    // The game reads the file only when it begins with the line "{".
    const QByteArray head = temp.peek(2);
    const bool startsWithBrace = head == "{\r" || (head == "{" && tempSize == 1);
    // Lines carried over always end with CR LF; a scratch file edited by
    // hand may not, and the first favourite must not run into its last line.
    bool endsWithLineEnd = tempSize == 0;
    if (tempSize > 0 && temp.seek(std::max<qint64>(0, tempSize - 2))) {
        const QByteArray last = temp.read(2);
        endsWithLineEnd = last.endsWith('\r') || last == "\r\n";
    }
    if (temp.error() != QFileDevice::NoError)
        return FileResult::failure(tempPath, temp.errorString());
    temp.close();

    AtomicFile favs(favsPath, AtomicFile::Durability::Durable);
    if (startsWithBrace) {
        // The carried-over part is most of the file: the system copies it.
        if (const FileResult copied = favs.openAsCopyOf(tempPath); !copied)
            return copied;
    } else {
        if (const FileResult opened = favs.open(); !opened)
            return opened;
    }
    LineWriter out(&favs.file());
    if (!startsWithBrace) {
        out.writeLine("{");
        if (!temp.open(QIODevice::ReadOnly))
            return FileResult::failure(tempPath, temp.errorString());
        for (;;) {
            const QByteArray chunk = temp.read(256 * 1024);
            if (chunk.isEmpty())
                break;
            out.writeRaw(chunk);
        }
        if (temp.error() != QFileDevice::NoError)
            return FileResult::failure(tempPath, temp.errorString());
    }
    if (!endsWithLineEnd)
        out.writeRaw("\r\n");

    for (const ServerEntry &entry : entries)
        writeServerBlock(out, entry, u"1", saveVersion);
    out.writeLine("}");

    if (!out.ok())
        return FileResult::failure(favsPath, out.errorString());
    const QString kept = backupSource.isEmpty() ? favsPath : backupSource;
    if (!backupPath.isEmpty() && QFileInfo(kept).isFile()) {
        if (const FileResult backedUp = keepBackup(kept, backupPath, expected); !backedUp)
            return backedUp;
    }
    return favs.commit();
}

} // namespace FavFile
