#include "favouritessplit.h"

#include "favfileformat.h"
#include "text/codepage.h"
#include "text/filechecks.h"
#include "text/linereader.h"
#include "text/linewriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QByteArrayView withoutLeadingBlanks(QByteArrayView line) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == '\t' || line[i] == ' '))
        ++i;
    return line.sliced(i);
}

// Lines with one step of push-back, for re-reading a line that turned out
// not to belong to the block being read.
class LineSource {
public:
    explicit LineSource(LineReader &in) : m_in(in) {}
    bool next(QByteArray &line) {
        if (m_hasPushed) {
            line = std::move(m_pushed);
            m_hasPushed = false;
            return true;
        }
        return m_in.readLine(line);
    }
    void pushBack(QByteArray line) {
        m_pushed = std::move(line);
        m_hasPushed = true;
    }

private:
    LineReader &m_in;
    QByteArray m_pushed;
    bool m_hasPushed = false;
};

// Copies `from` to `to`, replacing `to` only once the copy is complete.
FileResult copyWhole(const QString &from, const QString &to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return FileResult::failure(from, source.errorString());
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileResult::failure(to, target.errorString());
    LineWriter out(&target);
    for (;;) {
        const QByteArray chunk = source.read(256 * 1024);
        if (chunk.isEmpty())
            break;
        out.writeRaw(chunk);
    }
    if (source.error() != QFileDevice::NoError) {
        target.cancelWriting();
        return FileResult::failure(from, source.errorString());
    }
    if (!out.ok()) {
        target.cancelWriting();
        return FileResult::failure(to, out.errorString());
    }
    if (!target.commit())
        return FileResult::failure(to, target.errorString());
    return FileResult::success();
}

void writeAll(LineWriter &out, const QList<QByteArray> &lines) {
    for (const QByteArray &line : lines)
        out.writeLine(line);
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
    LineReader in(&file);
    QByteArray line;
    QByteArray last;
    bool any = false;
    while (in.readLine(line)) {
        last.swap(line);
        any = true;
    }
    if (in.hasError()) {
        check.result = FileResult::failure(favsPath, in.errorString());
        return check;
    }
    check.empty = !any;
    check.whole = any && last == "}";
    const qint64 size = file.size();
    if (size > 0 && file.seek(size - 1)) {
        char lastByte = 0;
        if (file.getChar(&lastByte)) {
            if (lastByte == '\r') {
                check.endsWithLineEnd = true;
            } else if (lastByte == '\n' && size > 1 && file.seek(size - 2)) {
                char before = 0;
                check.endsWithLineEnd = file.getChar(&before) && before == '\r';
            }
        }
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

SplitResult split(const QString &favsPath, const QString &tempPath, const QString &initialVersion) {
    SplitResult split;
    split.saveVersion = initialVersion;

    QFile favs(favsPath);
    if (!favs.open(QIODevice::ReadOnly)) {
        split.result = FileResult::failure(favsPath, favs.errorString());
        return split;
    }
    QSaveFile temp(tempPath);
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        split.result = FileResult::failure(tempPath, temp.errorString());
        return split;
    }
    LineReader in(&favs);
    LineWriter out(&temp);
    LineSource source(in);

    QByteArray line;
    // The last line written is a server line that opened no block here.
    bool loneServerLine = false;
    while (!out.failed() && source.next(line)) {
        if (!isServerLine(line)) {
            // The outer closing brace is written again at save, after the
            // favourites.
            if (line != "}") {
                // Here the two were kept apart by lines that are not carried
                // over (a line "}", a favourite). Side by side they would
                // open a block at the next load and take in the rest of the
                // file, the favourites saved after it included.
                if (loneServerLine && withoutLeadingBlanks(line) == "{")
                    out.writeLine("");
                out.writeLine(line);
                loneServerLine = false;
            }
            continue;
        }

        QList<QByteArray> block{line};
        QByteArray opening;
        if (!source.next(opening)) {
            out.writeLine(line);
            break;
        }
        if (withoutLeadingBlanks(opening) != "{") {
            // Not the start of a block after all: an ordinary line.
            out.writeLine(line);
            loneServerLine = true;
            source.pushBack(std::move(opening));
            continue;
        }
        block.append(opening);

        // The block ends at the line that closes the level its opening line
        // opened, so sub-blocks inside a server block stay inside it.
        int depth = 1;
        bool closed = false;
        QByteArray next;
        while (source.next(next)) {
            if (next == "}") {
                // The file's own closing brace: this block was cut short.
                source.pushBack(std::move(next));
                break;
            }
            const QByteArrayView content = withoutLeadingBlanks(next);
            block.append(next);
            if (content == "{") {
                ++depth;
            } else if (content == "}" && --depth == 0) {
                closed = true;
                break;
            }
        }

        const qsizetype closing = block.size() - 1;
        if (!closed || closing <= kFavoriteLine) {
            ++split.malformedBlocks;
            writeAll(out, block);
            loneServerLine = false;
            // A block left open would take in everything the save puts after
            // it, the favourites included, at the next load and in the game
            // alike: the levels it opened are closed after it.
            for (; !closed && depth > 0; --depth)
                out.writeLine(QByteArray(depth, '\t') + '}');
            continue;
        }
        const QByteArray &flagLine = block[kFavoriteLine];
        const bool favourite = flagLine.size() >= 2 && flagLine[flagLine.size() - 2] == '1';
        if (!favourite) {
            writeAll(out, block);
            loneServerLine = false;
            continue;
        }
        if (closing <= kVersionLine || block[kAddressLine].size() < 14 ||
            block[kPortLine].size() < 11 || block[kNameLine].size() < 11) {
            ++split.malformedBlocks;
            writeAll(out, block);
            loneServerLine = false;
            continue;
        }
        split.favourites.append({CodePage::decode(cutValue(block[kAddressLine], 14)),
                                 CodePage::decode(cutValue(block[kPortLine], 11)),
                                 CodePage::decode(cutValue(block[kNameLine], 11))});
        split.saveVersion = CodePage::decode(cutValue(block[kVersionLine], 16));
    }

    if (in.hasError()) {
        split.result = FileResult::failure(favsPath, in.errorString());
    } else if (!out.ok()) {
        split.result = FileResult::failure(tempPath, out.errorString());
    } else if (!temp.commit()) {
        split.result = FileResult::failure(tempPath, temp.errorString());
    }
    if (!split.result)
        split.favourites.clear();
    return split;
}

FileResult rebuild(const QString &favsPath, const QString &tempPath, const ServerEntries &entries,
                   const QString &saveVersion, const QString &backupPath) {
    // Players mark the file read-only to keep it as it is; that is respected
    // rather than replaced behind their back.
    if (isMarkedReadOnly(favsPath))
        return FileResult::failure(favsPath, QStringLiteral("The file is read-only."));

    QFile temp(tempPath);
    if (!temp.open(QIODevice::ReadOnly))
        return FileResult::failure(tempPath, temp.errorString());

    QSaveFile favs(favsPath);
    if (!favs.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileResult::failure(favsPath, favs.errorString());
    LineWriter out(&favs);

    // The game reads the file only when it begins with the line "{".
    const QByteArray head = temp.peek(2);
    const bool startsWithBrace = head == "{\r" || (head == "{" && temp.size() == 1);
    if (!startsWithBrace)
        out.writeLine("{");

    char lastTwo[2] = {0, 0};
    QByteArray chunk;
    for (;;) {
        chunk = temp.read(256 * 1024);
        if (chunk.isEmpty())
            break;
        out.writeRaw(chunk);
        if (chunk.size() >= 2) {
            lastTwo[0] = chunk[chunk.size() - 2];
            lastTwo[1] = chunk[chunk.size() - 1];
        } else {
            lastTwo[0] = lastTwo[1];
            lastTwo[1] = chunk[0];
        }
    }
    if (temp.error() != QFileDevice::NoError) {
        favs.cancelWriting();
        return FileResult::failure(tempPath, temp.errorString());
    }
    // Lines carried over always end with CR LF; a scratch file edited by
    // hand may not, and the first favourite must not run into its last line.
    const bool endsWithLineEnd = lastTwo[1] == '\r' || (lastTwo[0] == '\r' && lastTwo[1] == '\n');
    if (temp.size() > 0 && !endsWithLineEnd)
        out.writeRaw("\r\n");

    for (const ServerEntry &entry : entries)
        writeServerBlock(out, entry, u"1", saveVersion);
    out.writeLine("}");

    if (!out.ok()) {
        const QString reason = out.errorString();
        favs.cancelWriting();
        return FileResult::failure(favsPath, reason);
    }
    if (!backupPath.isEmpty() && QFile::exists(favsPath)) {
        const FileResult kept = copyWhole(favsPath, backupPath);
        if (!kept) {
            favs.cancelWriting();
            return kept;
        }
    }
    if (!favs.commit())
        return FileResult::failure(favsPath, favs.errorString());
    return FileResult::success();
}

} // namespace FavFile
