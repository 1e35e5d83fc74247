// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes are a favsvrs.dat. They go through the load (whole-file check,
// repair, split) and the save of the unchanged list (rebuild), and the saved
// file is loaded again. What the player relies on: nothing of the file is
// lost, no row appears that the file does not hold, the saved file is one
// the game reads with every favourite of the list in it, and loading what
// was saved gives the same list.

#include "bracereader.h"
#include "core/favfile/favouritesfile.h"
#include "core/text/codepage.h"
#include "fuzzsupport.h"

#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include <cstddef>
#include <cstdint>

using Fuzz::require;

namespace {

const QString kFirstVersion = QStringLiteral("1.1.0.4");
const QString kLaterVersion = QStringLiteral("9.8.7.6");

QByteArrayView withoutLeadingBlanks(QByteArrayView line) {
    while (!line.isEmpty() && (line.front() == '\t' || line.front() == ' '))
        line = line.sliced(1);
    return line;
}

bool isStartOfAServerLine(const QByteArray &line) {
    const QByteArrayView bare = withoutLeadingBlanks(line);
    return !line.isEmpty() && bare.size() < 6 && QByteArrayView("server").startsWith(bare);
}

// A line that only opens or closes a level. The split may add such lines
// (to close a block the file left open, or to give a server line at the
// file's end an empty block) and leaves out closing lines that would end
// the list early.
bool isBraceOnly(const QByteArray &line) {
    const QByteArrayView bare = withoutLeadingBlanks(line);
    return bare == "{" || bare == "}";
}

QList<QByteArray> withoutAddedLines(const QList<QByteArray> &lines) {
    QList<QByteArray> kept;
    for (const QByteArray &line : lines) {
        if (!line.isEmpty() && !isBraceOnly(line))
            kept.append(line);
    }
    return kept;
}

// The value cut from a key line: from column `column` to the next-to-last
// character.
QString cut(const QByteArray &line, qsizetype column) {
    const qsizetype length = line.size() - column;
    return length > 0 ? CodePage::decode(line.mid(column - 1, length)) : QString();
}

bool opensABlock(const QByteArray &line) {
    return withoutLeadingBlanks(line).startsWith('{');
}

// Every row stands in the file as the address, port and name lines of a
// block whose favourite line ends in 1, in the order of the rows. Gives the
// index of each row's server line, or nothing when a row is not found.
std::optional<QList<qsizetype>> serverLinesOfRows(const ServerEntries &rows,
                                                  const QList<QByteArray> &lines) {
    QList<qsizetype> found;
    qsizetype from = 1;
    for (const ServerEntry &row : rows) {
        bool seen = false;
        for (qsizetype k = from; k + 11 < lines.size(); ++k) {
            // The block opens at the line after the server line when that
            // line begins with "{"; otherwise the split gives it an opening
            // line of its own and the file's next line is the block's third.
            qsizetype server = -1;
            if (k >= 2 && lines[k - 2].endsWith("server") && opensABlock(lines[k - 1]))
                server = k - 2;
            else if (lines[k - 1].endsWith("server") && !opensABlock(lines[k]))
                server = k - 1;
            const QByteArray &flag = lines[k + 11];
            if (server >= 0 && lines[k].size() >= 14 && lines[k + 1].size() >= 11 &&
                lines[k + 2].size() >= 11 && flag.size() >= 2 && flag[flag.size() - 2] == '1' &&
                cut(lines[k], 14) == row.address && cut(lines[k + 1], 11) == row.port &&
                cut(lines[k + 2], 11) == row.name) {
                // A favourite block, even one cut short, reaches at least to
                // its favourite line.
                found.append(server);
                from = k + 12;
                seen = true;
                break;
            }
        }
        if (!seen)
            return std::nullopt;
    }
    return found;
}

// Where each line of the file begins, as the lines are split.
QList<qsizetype> lineStarts(QByteArrayView bytes) {
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r')
            continue;
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        starts.append(i + 1);
    }
    return starts;
}

// The texts as the game gets them: it has no escape for a double quote and
// ends a line at a line end.
QString forGame(QString text) {
    text.remove(QLatin1Char('"'));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

ServerEntries forGame(const ServerEntries &rows) {
    ServerEntries clean;
    for (const ServerEntry &row : rows)
        clean.append({forGame(row.address), forGame(row.port), forGame(row.name)});
    return clean;
}

bool endsInsideAText(const QByteArray &line) {
    return line.count('"') % 2 != 0;
}

QSet<QByteArray> linesOf(const QByteArray &input) {
    const QList<QByteArray> lines = Fuzz::splitLines(input);
    return QSet<QByteArray>(lines.cbegin(), lines.cend());
}

// The game reads a quoted text on across line ends, so a line with an open
// quote throws every line after it out of step. The program writes none: it
// only carries over, unchanged, such lines that the file already held whole.
void checkNoTextLeftOpen(const QByteArray &written, const QSet<QByteArray> &held,
                         const char *what) {
    for (const QByteArray &line : Fuzz::splitLines(written))
        require(!endsInsideAText(line) || held.contains(line), what);
}

QByteArray withOpeningBrace(const QByteArray &temp) {
    return temp.startsWith("{\r\n") ? temp : "{\r\n" + temp;
}

struct Folder {
    QTemporaryDir dir;
    QString favs = dir.filePath(QStringLiteral("favsvrs.dat"));
    QString temp = dir.filePath(QStringLiteral("tempsvrs.dat"));
};

void checkRepair(const Folder &folder, const QByteArray &input) {
    const QList<QByteArray> lines = Fuzz::splitLines(input);
    const FavFile::WholeCheck check = FavFile::checkWhole(folder.favs);
    require(bool(check.result), "the whole-file check reads any file");
    require(check.empty == lines.isEmpty(), "only a file without lines counts as empty");
    require(check.whole == (!lines.isEmpty() && lines.last() == "}"),
            "a file is whole exactly when its last line is \"}\"");
    if (check.whole)
        return;
    require(bool(FavFile::repair(folder.favs, check)), "the repair appends to any file");
    const QByteArray repaired = Fuzz::readFile(folder.favs);
    require(repaired.startsWith(input), "the repair keeps every byte of the file");
    require(Fuzz::splitLines(repaired) == lines + QList<QByteArray>{"}"},
            "the repair adds exactly one line, \"}\"");
    require(FavFile::checkWhole(folder.favs).whole, "a repaired file is whole");
}

// The saved file: the carried-over lines as they are, after a line "{" when
// they lack it, then one 32-line block per row, then "}".
void checkSavedFile(const Folder &folder, const QByteArray &temp, const ServerEntries &rows) {
    const QByteArray saved = Fuzz::readFile(folder.favs);
    require(saved.startsWith(withOpeningBrace(temp)),
            "the saved file begins with every carried-over line, byte for byte, in order");
    require(saved.endsWith("\r\n}\r\n"), "the saved file ends with the line \"}\"");
    const qsizetype carried = Fuzz::splitLines(withOpeningBrace(temp)).size();
    require(Fuzz::splitLines(saved).size() == carried + 32 * rows.size() + 1,
            "the saved file holds one 32-line block per row after the carried-over lines");

    // A line with an open quote that the file held is carried as it was:
    // what the game then makes of the file is the file's own doing.
    const QList<QByteArray> carriedLines = Fuzz::splitLines(temp);
    if (std::any_of(carriedLines.cbegin(), carriedLines.cend(), endsInsideAText))
        return;
    // The game matches braces: the carried-over lines must leave the list
    // open at its own level, or the favourites after them are not part of
    // it.
    const BraceReader::Reading game = BraceReader::read(saved);
    require(game.opened && game.closed, "the game reads the saved file as one list");
    require(game.servers.size() >= rows.size(), "the game finds a server for every row");
    const qsizetype first = game.servers.size() - rows.size();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BraceReader::Server &server = game.servers[first + i];
        require(server.isFavourite() &&
                    server.address == CodePage::encode(forGame(rows[i].address)) &&
                    server.port == CodePage::encode(forGame(rows[i].port)) &&
                    server.name == CodePage::encode(forGame(rows[i].name)),
                "the game finds every favourite of the list in the saved file, in list order");
    }
}

// The file as a killed write leaves it: cut inside the first bytes of a
// favourite block, where the cut leaves the TAB, part of the word "server",
// the server line alone or part of the opening line. After the load's
// repair and a save, the game must read the file whole, every row of the
// list in it, and no piece of the cut line that would pair with the next.
// Gives the rows of that load.
ServerEntries checkCutAt(const Folder &folder, const QByteArray &input, qsizetype at) {
    const QByteArray cutFile = input.left(at);
    Fuzz::writeFile(folder.favs, cutFile);
    const FavFile::WholeCheck check = FavFile::checkWhole(folder.favs);
    if (!check.whole)
        require(bool(FavFile::repair(folder.favs, check)), "the repair appends to a cut file");
    const FavFile::SplitResult cut = FavFile::split(folder.favs, folder.temp, kFirstVersion);
    require(bool(cut.result), "the split reads a cut file");
    const QByteArray temp = Fuzz::readFile(folder.temp);
    require(bool(FavFile::rebuild(folder.favs, folder.temp, cut.favourites, cut.saveVersion)),
            "the list of a cut file is saved");
    checkSavedFile(folder, temp, cut.favourites);

    const QList<QByteArray> before = Fuzz::splitLines(cutFile);
    const QSet<QByteArray> whole(before.cbegin(), before.cend() - (before.isEmpty() ? 0 : 1));
    for (const QByteArray &line : Fuzz::splitLines(Fuzz::readFile(folder.favs)))
        require(!isStartOfAServerLine(line) || whole.contains(line),
                "the piece of a server line that a cut left is not saved");
    return cut.favourites;
}

void checkCuts(const Folder &folder, const QByteArray &input, const ServerEntries &rows,
               const QList<qsizetype> &serverLines) {
    if (rows.isEmpty())
        return;
    const QList<qsizetype> starts = lineStarts(input);
    // One cut position of the first 13 per block and input keeps the target
    // fast; the corpus covers them all.
    const qsizetype k = input.size() % 13;
    checkCutAt(folder, input, std::min(input.size(), starts[serverLines.first()] + k));
    const qsizetype last = serverLines.last();
    const ServerEntries cut = checkCutAt(folder, input, std::min(input.size(), starts[last] + k));
    // The favourites before the last stay in the list: where the file cut
    // just before the last favourite's server line lists exactly them (the
    // lines matched really are where its block begins), a cut a few bytes
    // further must list them too.
    const ServerEntries earlier = rows.first(rows.size() - 1);
    Fuzz::writeFile(folder.favs, input.left(starts[last]));
    if (FavFile::split(folder.favs, folder.temp, kFirstVersion).favourites == earlier) {
        require(cut.size() >= earlier.size() && cut.first(earlier.size()) == earlier,
                "a cut in the last favourite keeps every favourite before it");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static Folder folder;
    require(folder.dir.isValid(), "a scratch folder exists");
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> inputLines = Fuzz::splitLines(input);

    Fuzz::writeFile(folder.favs, input);
    checkRepair(folder, input);

    // The split is fed the file as it is: a repaired file is one of the inputs
    // it must take, and the end of the file inside a block is another.
    Fuzz::writeFile(folder.favs, input);
    const FavFile::SplitResult first = FavFile::split(folder.favs, folder.temp, kFirstVersion);
    require(bool(first.result), "the split reads any file");
    const QByteArray firstTemp = Fuzz::readFile(folder.temp);
    require(firstTemp.isEmpty() || firstTemp.endsWith("\r\n"),
            "every line of the scratch file ends with CR LF");
    const std::optional<QList<qsizetype>> rowLines =
        serverLinesOfRows(first.favourites, inputLines);
    require(rowLines.has_value(),
            "every row is cut from a favourite block of the file, in file order");
    QList<QByteArray> outside;
    for (const QByteArray &line : inputLines) {
        if (line != "}")
            outside.append(line);
    }
    const QList<QByteArray> carried = withoutAddedLines(Fuzz::splitLines(firstTemp));
    require(Fuzz::isSubsequence(carried, outside),
            "the scratch file holds lines of the file only, in their order");
    if (first.favourites.isEmpty()) {
        // What may be left out is at the file's end (before its closing
        // brace): the part of a line that a cut write left, or a favourite
        // cut short that the list cannot read.
        const QList<QByteArray> expected = withoutAddedLines(outside);
        const bool prefix =
            carried.size() <= expected.size() && carried == expected.first(carried.size());
        QList<QByteArray> left = expected.sliced(std::min(carried.size(), expected.size()));
        while (!left.isEmpty() && isStartOfAServerLine(left.first()))
            left.removeFirst();
        require(prefix && (left.size() <= 1 || left.first().endsWith("server")),
                "without favourites, every line but the brace lines is carried over");
    }
    const QSet<QByteArray> held = linesOf(input);
    checkNoTextLeftOpen(firstTemp, held, "the scratch file leaves no quoted text open");
    checkCuts(folder, input, first.favourites, *rowLines);
    Fuzz::writeFile(folder.favs, input);
    require(bool(FavFile::split(folder.favs, folder.temp, kFirstVersion).result),
            "the file is read again after the cuts");

    require(bool(FavFile::rebuild(folder.favs, folder.temp, first.favourites, first.saveVersion)),
            "the unchanged list is saved");
    checkSavedFile(folder, firstTemp, first.favourites);
    checkNoTextLeftOpen(Fuzz::readFile(folder.favs), held,
                        "the saved file leaves no quoted text open");

    const FavFile::SplitResult second = FavFile::split(folder.favs, folder.temp, kLaterVersion);
    require(bool(second.result), "the saved file is read");
    const QByteArray secondTemp = Fuzz::readFile(folder.temp);
    const qsizetype rows = first.favourites.size();
    require(second.favourites.size() >= rows &&
                second.favourites.sliced(second.favourites.size() - rows) ==
                    forGame(first.favourites),
            "every row comes back from the saved file with its texts as written for the game");
    // A block the file left open is closed at save and may then read as a
    // whole favourite; nothing else may turn into a row.
    const qsizetype closedLater = second.favourites.size() - rows;
    require(closedLater + second.malformedBlocks <= first.malformedBlocks,
            "only blocks the first load could not read are read differently");
    if (rows > 0) {
        require(second.saveVersion == forGame(first.saveVersion),
                "the version saved is read back, as written for the game");
    } else if (closedLater == 0) {
        require(second.saveVersion == kLaterVersion, "a file without favourites gives no version");
    }
    if (closedLater == 0) {
        require(secondTemp == withOpeningBrace(firstTemp),
                "loading the saved file carries over the same lines");
    } else {
        require(Fuzz::isSubsequence(withoutAddedLines(Fuzz::splitLines(secondTemp)),
                                    Fuzz::splitLines(withOpeningBrace(firstTemp))),
                "loading the saved file carries over no new line");
    }

    // From the second load on, a load and a save change nothing. Without a
    // block closed at the first save, the second save would write the very
    // bytes of the first, so only the other case needs the third round.
    if (closedLater == 0)
        return 0;
    require(bool(FavFile::rebuild(folder.favs, folder.temp, second.favourites, second.saveVersion)),
            "the list is saved again");
    checkSavedFile(folder, secondTemp, second.favourites);
    const FavFile::SplitResult third = FavFile::split(folder.favs, folder.temp, kLaterVersion);
    require(bool(third.result), "the file saved again is read");
    require(third.favourites == forGame(second.favourites), "a second save keeps every row");
    require(third.saveVersion == forGame(second.saveVersion),
            "a second save keeps the version, as written for the game");
    require(third.malformedBlocks == second.malformedBlocks,
            "a second save keeps the unreadable blocks");
    require(Fuzz::readFile(folder.temp) == secondTemp, "a second save carries over the same lines");
    return 0;
}
