// SPDX-License-Identifier: GPL-3.0-or-later
#include "bracereader.h"
#include "core/favfile/favfileformat.h"
#include "core/favfile/favouritesfile.h"
#include "core/favfile/gamepaths.h"
#include "core/text/linereader.h"
#include "core/text/linewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(ServerEntries)

using namespace FavFile;

namespace {

QByteArray blockBytes(const ServerEntry &entry, const char *favourite = "1",
                      const QString &version = QStringLiteral("1.1.0.4")) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    writeServerBlock(out, entry, QString::fromLatin1(favourite), version);
    if (!out.ok())
        qFatal("writing to memory failed");
    return buffer.data();
}

// Splits the bytes into lines through LineReader. As the comparisons below show, the lines come
// back without their CRLF ends.
QList<QByteArray> linesOf(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader in(&buffer);
    QList<QByteArray> lines;
    QByteArray line;
    while (in.readLine(line))
        lines.append(line);
    return lines;
}

// Converts each address to Latin-1 bytes, in row order, so it can be compared with the byte arrays
// of GameReading.
QByteArrayList addressesOf(const ServerEntries &rows) {
    QByteArrayList addresses;
    for (const ServerEntry &row : rows)
        addresses.append(row.address.toLatin1());
    return addresses;
}

// The game's reading of a file: whether it reads one list, closed at its
// end, and the addresses of its favourites and of its other servers (an
// empty block, which names none, left out).
struct GameReading {
    // True only when the reader saw both the list's opening and its closing brace.
    bool oneList = false;
    QByteArrayList favourites;
    QByteArrayList others;
};

// A server counts as a favourite whenever isFavourite says so, even with an empty address. A
// non-favourite is listed only if it names an address.
GameReading readAsTheGame(const QByteArray &bytes) {
    const BraceReader::Reading game = BraceReader::read(bytes);
    GameReading reading;
    reading.oneList = game.opened && game.closed;
    for (const BraceReader::Server &server : game.servers) {
        if (server.isFavourite())
            reading.favourites.append(server.address);
        else if (!server.address.isEmpty())
            reading.others.append(server.address);
    }
    return reading;
}

// A missing fixture stops the run, so no test goes on with empty input.
QByteArray fixture(const char *name) {
    QFile file(QStringLiteral(TALLOWMERE_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

} // namespace

class FavFileTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before every test function. Each test therefore gets a fresh, empty
    // temporary folder, and replacing the pointer removes the previous one.
    void init();

    void serverBlockHasTheGamesLayout();
    void blankFileIsOneBlockThatIsNotAFavourite();
    void serverLines_data();
    void serverLines();
    void favouriteFlag_data();
    void favouriteFlag();
    void rowTextsSurviveWriteAndRead_data();
    void rowTextsSurviveWriteAndRead();
    void gameCannotBeBrokenByQuotesOrLineEnds();

    void wholeFileRule_data();
    void wholeFileRule();
    void repairLeavesAWholeFile_data();
    void repairLeavesAWholeFile();

    void splitKeepsFavouritesInFileOrderAndTheRestLineForLine();
    void fileWithoutFavouritesKeepsTheSettingsVersion();
    void subBlocksStayInsideTheirServer();
    void malformedBlocksAreCarriedOverAndTheRestIsRead();
    void blockCutShortByTheOuterBraceOrTheEnd();
    void lineAfterAServerLineOpensItsBlock();
    void gameReadsEveryServerAfterACutAndItsRepair_data();
    void gameReadsEveryServerAfterACutAndItsRepair();
    void emptyHlversionGivesAnEmptyVersion();
    void gameSeesEveryFavouriteAfterLoadAndSave_data();
    void gameSeesEveryFavouriteAfterLoadAndSave();

    void gameFilesSitSideBySideInTheFolder_data();
    void gameFilesSitSideBySideInTheFolder();
    void rebuildPutsOtherServersFirstAndFavouritesLast();
    void rebuildAddsTheOpeningBraceTheGameNeeds();
    void everyByteComesBackFromLoadAndSave();
    void failedRebuildLeavesTheFileAsItWas();
    void rebuildIsRepeatable();
    void saveWritesThroughASymbolicLink_data();
    void saveWritesThroughASymbolicLink();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // QFile opened WriteOnly replaces any earlier content, so each call leaves exactly these
    // bytes.
    void write(const QString &name, const QByteArray &bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that is missing or cannot be opened reads as empty.
    QByteArray read(const QString &name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes the bytes as favsvrs.dat and splits them into tempsvrs.dat in the same folder. The
    // version given is what saveVersion holds when no favourite supplies one.
    SplitResult splitBytes(const QByteArray &bytes, const QString &version = "9.9.9.9") {
        write("favsvrs.dat", bytes);
        return split(path("favsvrs.dat"), path("tempsvrs.dat"), version);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void FavFileTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void FavFileTest::serverBlockHasTheGamesLayout() {
    // A block has 32 lines: "\tserver", "\t{", 29 key lines and "\t}".
    const QList<QByteArray> lines = linesOf(blockBytes({"10.0.0.1", "27015", "My server"}));
    QCOMPARE(lines.size(), 32);
    QCOMPARE(lines[0], QByteArray("\tserver"));
    QCOMPARE(lines[1], QByteArray("\t{"));
    QCOMPARE(lines[31], QByteArray("\t}"));
    // The example line of the format: two TABs, the quoted key, a space, the
    // quoted value; 22 characters for this address.
    QCOMPARE(lines[2], QByteArray("\t\t\"address\" \"10.0.0.1\""));
    QCOMPARE(lines[2].size(), 22);
    // The 14 counts every character around the value: two TABs, the quoted key, the space and the
    // two value quotes. That leaves 22 − 14 = 8 characters for the address. The port line works
    // the same way: 16 − 11 = 5 characters for "27015".
    QCOMPARE(cutValue(lines[2], 14).toByteArray(), QByteArray("10.0.0.1"));
    QCOMPARE(lines[3].size(), 16);
    QCOMPARE(cutValue(lines[3], 11).toByteArray(), QByteArray("27015"));
    const QList<QByteArray> keys = {
        "address",    "port",   "name",       "map",           "game",     "dir",
        "url",        "dl",     "maxplayers", "currentplayer", "protocol", "favorite",
        "ipx",        "mod",    "version",    "size",          "svtype",   "svos",
        "password",   "svside", "cldll",      "lan",           "svping",   "noresponse",
        "packetloss", "status", "filtered",   "fullmax",       "hlversion"};
    // The 29 keys follow in this exact order, starting at the third line.
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(lines[i + 2].startsWith("\t\t\"" + keys[i] + "\" \""), lines[i + 2].constData());
    QCOMPARE(lines[13], QByteArray("\t\t\"favorite\" \"1\""));
    QCOMPARE(lines[24], QByteArray("\t\t\"svping\" \"0.000000\""));
    QCOMPARE(lines[26], QByteArray("\t\t\"packetloss\" \"100.000000\""));
    QCOMPARE(lines[30], QByteArray("\t\t\"hlversion\" \"1.1.0.4\""));
    // Every line ends in CR then LF, never the other way round.
    QVERIFY(!blockBytes({"1.2.3.4", "1", "n"}).contains("\n\r"));
}

void FavFileTest::blankFileIsOneBlockThatIsNotAFavourite() {
    QVERIFY(writeBlankFavourites(path("favsvrs.dat")));
    const QByteArray bytes = read("favsvrs.dat");
    const QList<QByteArray> lines = linesOf(bytes);
    // One "{" line, the 32 lines of one block, and "}".
    QCOMPARE(lines.size(), 34);
    QCOMPARE(lines.first(), QByteArray("{"));
    QCOMPARE(lines.last(), QByteArray("}"));
    QVERIFY(bytes.endsWith("}\r\n"));
    QCOMPARE(lines[3], QByteArray("\t\t\"address\" \"255.255.255.255\""));
    QCOMPARE(lines[5],
             QByteArray("\t\t\"name\" \"This is a blank server created by The Tallowmere\""));
    QCOMPARE(lines[14], QByteArray("\t\t\"favorite\" \"0\""));
    QCOMPARE(lines[31], QByteArray("\t\t\"hlversion\" \"1.1.0.4\""));
    // Loading it finds no favourite and keeps the whole block.
    const SplitResult s = split(path("favsvrs.dat"), path("tempsvrs.dat"), "1.0.0.0");
    QVERIFY(s.result);
    QVERIFY(s.favourites.isEmpty());
    // The scratch file holds everything except the final "}\r\n", three bytes, so the blank block
    // is carried whole.
    QCOMPARE(read("tempsvrs.dat"), bytes.left(bytes.size() - 3));
}

// Whether isServerLine accepts a line, as these rows show: the line must end in exactly "server",
// in lower case, with nothing after it. Anything may stand before it, including "game". A quoted
// key line ends in a quote, so it does not count.
void FavFileTest::serverLines_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isServer");
    QTest::newRow("as written") << QByteArray("\tserver") << true;
    QTest::newRow("alone") << QByteArray("server") << true;
    QTest::newRow("two spaces before") << QByteArray("  server") << true;
    QTest::newRow("any prefix") << QByteArray("gameserver") << true;
    QTest::newRow("capital S") << QByteArray("\tServer") << false;
    QTest::newRow("character after") << QByteArray("\tservers") << false;
    QTest::newRow("blank after") << QByteArray("\tserver ") << false;
    QTest::newRow("too short") << QByteArray("erver") << false;
    QTest::newRow("key line") << QByteArray("\t\t\"name\" \"server\"") << false;
}

void FavFileTest::serverLines() {
    QFETCH(QByteArray, line);
    QTEST(isServerLine(line), "isServer");
}

// A block counts as a favourite when its value ends in '1': "1" and "21" do, while "12", "0", the
// empty value and "x" do not.
void FavFileTest::favouriteFlag_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("favourite");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("two digits ending in 1") << "21" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("ends in 2") << "12" << false;
    QTest::newRow("letter") << "x" << false;
}

void FavFileTest::favouriteFlag() {
    QFETCH(QString, value);
    QFETCH(bool, favourite);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    out.writeLine("{");
    writeServerBlock(out, {"1.2.3.4", "80", "n"}, value, u"1.1.0.4");
    out.writeLine("}");
    QVERIFY(out.ok());
    const SplitResult s = splitBytes(buffer.data());
    QVERIFY(s.result);
    QCOMPARE(s.favourites.size(), favourite ? 1 : 0);
}

// Each entry is written as the only block, a favourite, and must come back from split exactly as
// written.
void FavFileTest::rowTextsSurviveWriteAndRead_data() {
    QTest::addColumn<ServerEntry>("entry");
    QTest::newRow("plain") << ServerEntry{"10.0.0.1", "27015", "Crossfire"};
    QTest::newRow("empty texts") << ServerEntry{"", "", ""};
    QTest::newRow("blanks at both ends") << ServerEntry{" 1.2.3.4 ", " 80", "name "};
    QTest::newRow("long") << ServerEntry{QString(300, 'a'), QString(40, '9'), QString(2000, 'n')};
    QTest::newRow("high bytes") << ServerEntry{
        "1.2.3.4", "80", QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac \xc2\x81")};
    QTest::newRow("braces and at") << ServerEntry{"{", "}", "@server"};
}

void FavFileTest::rowTextsSurviveWriteAndRead() {
    QFETCH(ServerEntry, entry);
    const SplitResult s = splitBytes("{\r\n" + blockBytes(entry) + "}\r\n");
    QVERIFY(s.result);
    QCOMPARE(s.favourites, ServerEntries{entry});
    // The scratch file keeps only the opening line, because the sole block was a favourite and the
    // closing brace is never carried.
    QCOMPARE(read("tempsvrs.dat"), QByteArray("{\r\n"));
}

// Quotes are dropped, and each CR or LF becomes a space. So "say \"hi\"\r\nnow\nthen" turns into
// "say hi  now then", with two spaces for the CRLF. No value can close its quotes early or start a
// new line for the game.
void FavFileTest::gameCannotBeBrokenByQuotesOrLineEnds() {
    const QList<QByteArray> lines =
        linesOf(blockBytes({"1.2.3.4\"", "8\"0", "say \"hi\"\r\nnow\nthen"}));
    QCOMPARE(lines.size(), 32);
    QCOMPARE(lines[2], QByteArray("\t\t\"address\" \"1.2.3.4\""));
    QCOMPARE(lines[3], QByteArray("\t\t\"port\" \"80\""));
    QCOMPARE(lines[4], QByteArray("\t\t\"name\" \"say hi  now then\""));
}

// A file is whole only when its last line is exactly "}", ending in CRLF or in nothing. An empty
// file, a trailing empty line, a blank after the brace, LF-only ends and a cut file all fail.
void FavFileTest::wholeFileRule_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    QTest::newRow("brace with crlf") << QByteArray("{\r\n}\r\n") << true;
    QTest::newRow("last brace without line end") << QByteArray("{\r\n}") << true;
    QTest::newRow("empty line after the brace") << QByteArray("{\r\n}\r\n\r\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("lf line ends make one line") << QByteArray("{\n}\n") << false;
    QTest::newRow("brace with a blank") << QByteArray("{\r\n} \r\n") << false;
    QTest::newRow("cut short") << QByteArray("{\r\n\tserver\r\n\t{\r\n") << false;
}

void FavFileTest::wholeFileRule() {
    QFETCH(QByteArray, bytes);
    write("favsvrs.dat", bytes);
    const WholeCheck check = checkWhole(path("favsvrs.dat"));
    // result says the file could be read, whether or not it is whole.
    QVERIFY(check.result);
    QTEST(check.whole, "whole");
}

// Repair appends "}\r\n". It puts a CRLF in front unless the file is empty or already ends in CR.
// For example, "{\r\nx" becomes "{\r\nx\r\n}\r\n".
void FavFileTest::repairLeavesAWholeFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("repaired");
    QTest::newRow("empty") << QByteArray() << QByteArray("}\r\n");
    QTest::newRow("ends with crlf") << QByteArray("{\r\nx\r\n") << QByteArray("{\r\nx\r\n}\r\n");
    QTest::newRow("ends with cr") << QByteArray("{\r\nx\r") << QByteArray("{\r\nx\r}\r\n");
    // Without its own line the brace would join the last line.
    QTest::newRow("no line end") << QByteArray("{\r\nx") << QByteArray("{\r\nx\r\n}\r\n");
    QTest::newRow("lone lf") << QByteArray("{\r\nx\n") << QByteArray("{\r\nx\n\r\n}\r\n");
    QTest::newRow("empty line after brace")
        << QByteArray("{\r\n}\r\n\r\n") << QByteArray("{\r\n}\r\n\r\n}\r\n");
}

void FavFileTest::repairLeavesAWholeFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, repaired);
    write("favsvrs.dat", bytes);
    const WholeCheck check = checkWhole(path("favsvrs.dat"));
    QVERIFY(!check.whole);
    QVERIFY(repair(path("favsvrs.dat"), check));
    QCOMPARE(read("favsvrs.dat"), repaired);
    // The repaired file must pass the same check that failed.
    QVERIFY(checkWhole(path("favsvrs.dat")).whole);
}

void FavFileTest::splitKeepsFavouritesInFileOrderAndTheRestLineForLine() {
    const QByteArray other1 = blockBytes({"9.9.9.1", "1", "other one"}, "0");
    const QByteArray other2 = blockBytes({"9.9.9.2", "2", "other two"}, "0");
    const QByteArray bytes = "{\r\n" + blockBytes({"1.1.1.1", "1", "A"}, "1", "1.1.0.5") + other1 +
                             "// a note between blocks\r\n\t}\r\n" +
                             blockBytes({"2.2.2.2", "2", "B"}, "1", "1.1.0.6") + other2 + "}\r\n";
    const SplitResult s = splitBytes(bytes);
    QVERIFY(s.result);
    QCOMPARE(s.favourites, (ServerEntries{{"1.1.1.1", "1", "A"}, {"2.2.2.2", "2", "B"}}));
    // The second favourite's hlversion wins.
    QCOMPARE(s.saveVersion, QStringLiteral("1.1.0.6"));
    // Lines between blocks are carried, except closing lines that would end
    // the list there: the game would not read the favourites saved after
    // them.
    QCOMPARE(read("tempsvrs.dat"), "{\r\n" + other1 + "// a note between blocks\r\n" + other2);
}

void FavFileTest::fileWithoutFavouritesKeepsTheSettingsVersion() {
    const QByteArray other = blockBytes({"9.9.9.1", "1", "o"}, "0", "1.0.0.0");
    const SplitResult s = splitBytes("{\r\n" + other + "}\r\n}\r\n", "1.1.0.4");
    QVERIFY(s.favourites.isEmpty());
    QCOMPARE(s.saveVersion, QStringLiteral("1.1.0.4"));
    QCOMPARE(read("tempsvrs.dat"), "{\r\n" + other);
}

void FavFileTest::subBlocksStayInsideTheirServer() {
    const QByteArray bytes = fixture("subblock.dat");
    const SplitResult s = splitBytes(bytes);
    QVERIFY(s.result);
    QCOMPARE(s.malformedBlocks, 0);
    QCOMPARE(s.favourites, (ServerEntries{{"10.0.0.1", "27015", "Crossfire 24/7"},
                                          {"10.0.0.3", "27017", "Second favourite"}}));
    QCOMPARE(s.saveVersion, QStringLiteral("1.1.0.9"));
    // The middle block, sub-block and all, is carried over whole, and no
    // stray closing line of the first favourite is left behind.
    const QList<QByteArray> all = linesOf(bytes);
    // The "\tserver", "\t{", address and port lines come before the name line, so the block starts
    // four lines earlier. From there the 38 lines compared are that block with its sub-block.
    const qsizetype start = all.indexOf(QByteArray("\t\t\"name\" \"Not a favourite\"")) - 4;
    QList<QByteArray> expected{"{"};
    for (qsizetype i = start; i < start + 38; ++i)
        expected.append(all[i]);
    QCOMPARE(linesOf(read("tempsvrs.dat")), expected);
    QCOMPARE(expected.last(), QByteArray("\t}"));
}

void FavFileTest::malformedBlocksAreCarriedOverAndTheRestIsRead() {
    const QByteArray bytes = fixture("malformed.dat");
    const SplitResult s = splitBytes(bytes);
    QVERIFY(s.result);
    QCOMPARE(s.malformedBlocks, 2);
    QCOMPARE(s.favourites, (ServerEntries{{"2.2.2.2", "2", "before"}, {"4.4.4.4", "4", "after"}}));
    // Both bad blocks are in the scratch file, byte for byte.
    const QByteArray temp = read("tempsvrs.dat");
    // Both starts are found by the opening lines plus the address, so they mark whole block
    // beginnings.
    const qsizetype shortStart = bytes.indexOf("\tserver\r\n\t{\r\n\t\t\"address\" \"1.1.1.1\"");
    const qsizetype lastStart = bytes.indexOf("\tserver\r\n\t{\r\n\t\t\"address\" \"4.4.4.4\"");
    QVERIFY(shortStart > 0 && lastStart > shortStart);
    // Everything from the first bad block up to the last favourite's block is carried over
    // unchanged, behind the scratch file's own opening line.
    QCOMPARE(temp, "{\r\n" + bytes.mid(shortStart, lastStart - shortStart));
}

void FavFileTest::blockCutShortByTheOuterBraceOrTheEnd() {
    const QByteArray good = blockBytes({"1.1.1.1", "1", "good"});
    // A block holding only its opening lines and an address line, with no closing line.
    const QByteArray cut = "\tserver\r\n\t{\r\n\t\t\"address\" \"2.2.2.2\"\r\n";
    // The file's own "}" inside a block is not taken as the block's end.
    // The block is carried over line for line and then closed, so that the
    // favourites saved after it do not end up inside it.
    SplitResult s = splitBytes("{\r\n" + good + cut + "}\r\n");
    QCOMPARE(s.favourites, (ServerEntries{{"1.1.1.1", "1", "good"}}));
    QCOMPARE(read("tempsvrs.dat"), "{\r\n" + cut + "\t}\r\n");
    // The end of the file inside a block.
    s = splitBytes("{\r\n" + good + cut);
    QCOMPARE(s.favourites, (ServerEntries{{"1.1.1.1", "1", "good"}}));
    QCOMPARE(read("tempsvrs.dat"), "{\r\n" + cut + "\t}\r\n");
}

void FavFileTest::lineAfterAServerLineOpensItsBlock() {
    const QByteArray good = blockBytes({"1.1.1.1", "1", "good"});
    // A damaged opening line still opens the block, so its closing line
    // closes it and does not end the list before the favourite.
    QByteArray damaged = blockBytes({"9.9.9.9", "9", "other"}, "0");
    // The block's opening line gains trailing text, so it is no longer exactly "\t{".
    damaged.replace("\tserver\r\n\t{\r\n", "\tserver\r\n\t{ damaged\r\n");
    SplitResult s = splitBytes("{\r\n" + damaged + good + "}\r\n");
    QCOMPARE(s.favourites, (ServerEntries{{"1.1.1.1", "1", "good"}}));
    QCOMPARE(s.malformedBlocks, 0);
    // The damaged block is carried whole, with its own closing line, and is not counted as
    // malformed.
    QCOMPARE(read("tempsvrs.dat"), "{\r\n" + damaged);

    // A line that does not begin with "{", even another server line, opens
    // nothing to the game, so the block is given an opening line and then
    // reaches to the line that closes its level.
    s = splitBytes("{\r\nmy server\r\n" + good + "}\r\nlast server");
    // The good favourite now lies inside the block of "my server", so the list finds no favourite.
    QCOMPARE(s.favourites, ServerEntries{});
    // A server line at the file's end opens no block; it gets an empty one,
    // or it would take the favourites saved after it as its block.
    QCOMPARE(read("tempsvrs.dat"),
             "{\r\nmy server\r\n\t{\r\n" + good + "}\r\nlast server\r\n\t{\r\n\t}\r\n");
    QCOMPARE(s.malformedBlocks, 1);
    // A server line just before the list's closing brace also gets an empty block, and the closing
    // brace is not carried.
    s = splitBytes("{\r\n" + good + "last server\r\n}\r\n");
    QCOMPARE(s.favourites, (ServerEntries{{"1.1.1.1", "1", "good"}}));
    QCOMPARE(read("tempsvrs.dat"), QByteArray("{\r\nlast server\r\n\t{\r\n\t}\r\n"));
}

void FavFileTest::gameReadsEveryServerAfterACutAndItsRepair_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qsizetype>("cutAt");
    QTest::addColumn<QByteArrayList>("favourites");
    QTest::addColumn<QByteArrayList>("others");

    const QByteArray other1 = blockBytes({"10.0.0.7", "27015", "other 7"}, "0");
    const QByteArray fav1 = blockBytes({"10.0.0.1", "27015", "fav 1"});
    const QByteArray fav2 = blockBytes({"10.0.0.2", "27015", "fav 2"});
    const QByteArray other2 = blockBytes({"10.0.0.8", "27015", "other 8"}, "0");
    // Cut inside the first 12 bytes of the last block (another server's)
    // and of the first favourite's: inside the TAB and the word "server",
    // after it, and inside the block's opening line.
    const QByteArray lastIsOther = "{\r\n" + other1 + fav1 + fav2 + other2;
    const QByteArray firstFavourite = "{\r\n" + other1 + fav1 + fav2;
    // Each k from 0 to 12 adds two rows. The first 12 bytes of a block are TAB, "server", CRLF,
    // TAB, "{" and CR, so the cuts cover each of those positions.
    for (qsizetype k = 0; k <= 12; ++k) {
        // Cut positions are counted from the start of the file. other2 begins at its size from the
        // end, and fav1 begins after the 3-byte "{\r\n" and other1.
        const qsizetype atOther = lastIsOther.size() - other2.size() + k;
        QTest::addRow("last block, %lld bytes", qlonglong(k))
            << lastIsOther.left(atOther) << atOther << QByteArrayList{"10.0.0.1", "10.0.0.2"}
            << QByteArrayList{"10.0.0.7"};
        const qsizetype atFavourite = 3 + other1.size() + k;
        QTest::addRow("first favourite, %lld bytes", qlonglong(k))
            << firstFavourite.left(atFavourite) << atFavourite << QByteArrayList{}
            << QByteArrayList{"10.0.0.7"};
    }
    // Further in: a favourite cut after its favourite line is still one to
    // the game, and so to the list; cut before it, or inside it, it is none.
    const qsizetype flagLine = fav1.indexOf("\"favorite\"");
    // flagEnd lies just past the CRLF of the favourite line, so the cut keeps that whole line.
    const qsizetype flagEnd = fav1.indexOf("\r\n", flagLine) + 2;
    const QByteArray head = "{\r\n" + other1;
    QTest::newRow("favourite cut after its favourite line")
        << head + fav1.left(flagEnd) << head.size() + flagEnd << QByteArrayList{"10.0.0.1"}
        << QByteArrayList{"10.0.0.7"};
    // Four bytes back from flagEnd drops "1", the closing quote and CRLF. The line then ends in an
    // open value, and the server counts among the others.
    QTest::newRow("favourite cut inside its favourite line")
        << head + fav1.left(flagEnd - 4) << head.size() + flagEnd - 4 << QByteArrayList{}
        << QByteArrayList{"10.0.0.7", "10.0.0.1"};
    // The quoted key is 10 characters, so +11 cuts after the space, before the value's opening
    // quote.
    QTest::newRow("favourite cut after its key, before the value")
        << head + fav1.left(flagLine + 11) << head.size() + flagLine + 11 << QByteArrayList{}
        << QByteArrayList{"10.0.0.7", "10.0.0.1"};
    const qsizetype versionLine = fav1.indexOf("\"hlversion\"");
    // The quoted key, space and opening quote take 13 characters, so +15 cuts two characters into
    // the version value. By then the favourite line is complete, so the server still counts as a
    // favourite.
    QTest::newRow("favourite cut inside its version line")
        << head + fav1.left(versionLine + 15) << head.size() + versionLine + 15
        << QByteArrayList{"10.0.0.1"} << QByteArrayList{"10.0.0.7"};
}

// A killed write leaves the file cut anywhere. The repair closes it, and a
// load and save must then give the game a file it reads whole: braces that
// match, no piece of a line that pairs with the next, every complete
// favourite in it.
void FavFileTest::gameReadsEveryServerAfterACutAndItsRepair() {
    QFETCH(QByteArray, file);
    QFETCH(qsizetype, cutAt);
    QFETCH(QByteArrayList, favourites);
    QFETCH(QByteArrayList, others);
    // Guards the data row itself: the file must end exactly at the recorded cut.
    QCOMPARE(file.size(), cutAt);
    write("favsvrs.dat", file);
    const WholeCheck check = checkWhole(path("favsvrs.dat"));
    // Every cut in these rows leaves the file not whole, so the repair always runs.
    QVERIFY(!check.whole);
    QVERIFY(repair(path("favsvrs.dat"), check));

    const SplitResult loaded = splitBytes(read("favsvrs.dat"));
    QVERIFY(loaded.result);
    QCOMPARE(addressesOf(loaded.favourites), favourites);

    QVERIFY(
        rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), loaded.favourites, loaded.saveVersion));
    const QByteArray saved = read("favsvrs.dat");
    const GameReading game = readAsTheGame(saved);
    QVERIFY(game.oneList);
    QCOMPARE(game.favourites, favourites);
    QCOMPARE(game.others, others);
    // Nothing of a cut line stays: every line of the saved file is whole.
    for (const QByteArray &line : linesOf(saved)) {
        // A saved line must end in a quote, a brace or "server". A piece of a cut line would end
        // somewhere else.
        const bool whole = line.endsWith('"') || line.endsWith('{') || line.endsWith('}') ||
                           line.endsWith("server");
        QVERIFY2(whole, line.constData());
    }

    // The next load reads the same list.
    const SplitResult again = splitBytes(saved);
    QCOMPARE(again.favourites, loaded.favourites);
}

void FavFileTest::emptyHlversionGivesAnEmptyVersion() {
    const QByteArray bytes = blockBytes({"1.1.1.1", "1", "x"}, "1", QString());
    // An empty version leaves 16 characters: two TABs, the quoted key, a space and two quotes.
    QCOMPARE(linesOf(bytes)[30].size(), 16);
    const SplitResult s = splitBytes("{\r\n" + bytes + "}\r\n");
    QCOMPARE(s.favourites.size(), 1);
    QCOMPARE(s.saveVersion, QString());
}

void FavFileTest::gameSeesEveryFavouriteAfterLoadAndSave_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArrayList>("favourites");
    QTest::addColumn<QByteArrayList>("others");
    QTest::newRow("sub-block of a favourite closed by an unindented brace")
        << "favourite-subblock-unindented.dat" << QByteArrayList{"10.0.0.1", "10.0.0.2"}
        << QByteArrayList{};
    QTest::newRow("sub-block of another server closed by an unindented brace")
        << "other-subblock-unindented.dat" << QByteArrayList{"10.0.0.1"}
        << QByteArrayList{"10.0.0.9"};
    QTest::newRow("favourite closed by an unindented brace")
        << "favourite-closed-unindented.dat" << QByteArrayList{"10.0.0.1", "10.0.0.2"}
        << QByteArrayList{};
    QTest::newRow("cut short inside a sub-block and repaired")
        << "cut-short-in-subblock.dat" << QByteArrayList{"10.0.0.1"} << QByteArrayList{"10.0.0.9"};
    QTest::newRow("damaged opening lines")
        << "damaged-opening-line.dat" << QByteArrayList{"10.0.0.1", "10.0.0.2"}
        << QByteArrayList{"10.0.0.9"};
    // A write cut off in the middle of a value leaves a quote open, which
    // the game would read on into every line after it.
    QTest::newRow("cut short inside a value and repaired")
        << "cut-inside-a-value.dat" << QByteArrayList{"10.0.0.1"} << QByteArrayList{"10.0.0.9"};
    QTest::newRow("closing line left loose by an earlier save")
        << "loose-closing-line.dat" << QByteArrayList{"10.0.0.1"} << QByteArrayList{"10.0.0.9"};
}

void FavFileTest::gameSeesEveryFavouriteAfterLoadAndSave() {
    QFETCH(QString, file);
    QFETCH(QByteArrayList, favourites);
    QFETCH(QByteArrayList, others);
    write("favsvrs.dat", fixture(qPrintable("braces/" + file)));
    // Whole fixtures are loaded as they are; only the others are repaired first.
    const WholeCheck check = checkWhole(path("favsvrs.dat"));
    if (!check.whole)
        QVERIFY(repair(path("favsvrs.dat"), check));

    // The program's list.
    const SplitResult loaded = splitBytes(read("favsvrs.dat"));
    QVERIFY(loaded.result);
    QCOMPARE(addressesOf(loaded.favourites), favourites);

    // The game's reading of the saved file: the list closes at the file's
    // last line, every favourite of the list stands in it, and so does every
    // other server.
    QVERIFY(
        rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), loaded.favourites, loaded.saveVersion));
    const QByteArray saved = read("favsvrs.dat");
    const GameReading game = readAsTheGame(saved);
    QVERIFY(game.oneList);
    QCOMPARE(game.favourites, favourites);
    QCOMPARE(game.others, others);

    // The next load lists the same favourites and carries the same lines.
    const QByteArray carried = read("tempsvrs.dat");
    const SplitResult again = splitBytes(saved);
    QCOMPARE(again.favourites, loaded.favourites);
    // The second load carries the same lines, beginning with exactly one opening line whether or
    // not the first scratch file had one.
    QCOMPARE(read("tempsvrs.dat"), carried.startsWith("{\r\n") ? carried : "{\r\n" + carried);
}

void FavFileTest::gameFilesSitSideBySideInTheFolder_data() {
    QTest::addColumn<QString>("hlPath");
    QTest::addColumn<QString>("prefix");
    const QString sep = QDir::separator();
    QTest::newRow("a folder") << "games" + sep + "Half-Life"
                              << "games" + sep + "Half-Life" + sep;
    // The root is stored as an empty folder.
    QTest::newRow("the root") << QString() << sep;
}

void FavFileTest::gameFilesSitSideBySideInTheFolder() {
    QFETCH(QString, hlPath);
    QFETCH(QString, prefix);
    // All four paths are built the same way: the folder, a separator, then the file name.
    const GameFiles files = GameFiles::inFolder(hlPath);
    QCOMPARE(files.favsPath, prefix + "favsvrs.dat");
    QCOMPARE(files.tempPath, prefix + "tempsvrs.dat");
    QCOMPARE(files.undoPath, prefix + "undofile.fud");
    QCOMPARE(files.backupPath, prefix + "favsvrs.bak");
    QCOMPARE(files.backupPath, GamePaths::backupFor(files.favsPath));
    QVERIFY(!files.isEmpty());
    // A default-constructed GameFiles counts as empty, while one built from a folder or the root
    // does not.
    QVERIFY(GameFiles().isEmpty());
}

void FavFileTest::rebuildPutsOtherServersFirstAndFavouritesLast() {
    const QByteArray other = blockBytes({"9.9.9.1", "1", "other"}, "0");
    const SplitResult s =
        splitBytes("{\r\n" + blockBytes({"1.1.1.1", "1", "A"}, "1", "1.1.0.7") + other + "}\r\n");
    ServerEntries rows = s.favourites;
    rows.append({"5.5.5.5", "5", "new"});
    rows.append({"6.6.6.6", "6", "newer"});
    QVERIFY(rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), rows, s.saveVersion));
    // The other servers come first. Then every row follows in list order, each written as a
    // favourite with the loaded version, and the closing line comes last.
    QCOMPARE(read("favsvrs.dat"), "{\r\n" + other + blockBytes(rows[0], "1", "1.1.0.7") +
                                      blockBytes(rows[1], "1", "1.1.0.7") +
                                      blockBytes(rows[2], "1", "1.1.0.7") + "}\r\n");
    // The scratch file is read, never appended to.
    QCOMPARE(read("tempsvrs.dat"), "{\r\n" + other);
}

void FavFileTest::rebuildAddsTheOpeningBraceTheGameNeeds() {
    // An empty file, repaired to "}", loads with nothing to carry over.
    const SplitResult s = splitBytes("}\r\n");
    QCOMPARE(read("tempsvrs.dat"), QByteArray());
    QVERIFY(rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), {{"1.2.3.4", "80", "x"}},
                    s.saveVersion));
    QCOMPARE(read("favsvrs.dat"),
             "{\r\n" + blockBytes({"1.2.3.4", "80", "x"}, "1", s.saveVersion) + "}\r\n");
    // A scratch file that does begin with "{" gets no second one.
    write("tempsvrs.dat", "{\r\n");
    QVERIFY(rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), {}, "v"));
    QCOMPARE(read("favsvrs.dat"), QByteArray("{\r\n}\r\n"));
}

void FavFileTest::everyByteComesBackFromLoadAndSave() {
    QByteArray high;
    // Builds all 128 bytes from 0x80 to 0xFF.
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(static_cast<char>(b));
    QByteArray favourite = blockBytes({"1.2.3.4", "80", "x"});
    favourite.replace("\"name\" \"x\"", "\"name\" \"" + high + "\"");
    const QByteArray other = blockBytes({"9.9.9.9", "1", "y"}, "0")
                                 .replace("\"name\" \"y\"", "\"name\" \"" + high + "\"");
    // A stray line holding control bytes 0x01 and 0x7F plus the high bytes sits between the two
    // blocks.
    const QByteArray bytes = "{\r\n" + other + "\x01\x7f" + high + "\r\n" + favourite + "}\r\n";
    const SplitResult s = splitBytes(bytes, "1.1.0.4");
    QCOMPARE(s.favourites.size(), 1);
    // Each byte becomes exactly one character of the name: 128 bytes give 128 characters.
    QCOMPARE(s.favourites[0].name.size(), high.size());
    QVERIFY(rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), s.favourites, s.saveVersion));
    // Names, the stray line and the other block all come back byte for byte.
    QCOMPARE(read("favsvrs.dat"),
             "{\r\n" + other + "\x01\x7f" + high + "\r\n" + favourite + "}\r\n");
}

void FavFileTest::failedRebuildLeavesTheFileAsItWas() {
    const QByteArray original = "{\r\n" + blockBytes({"1.1.1.1", "1", "A"}) + "}\r\n";
    SplitResult s = splitBytes(original);
    const ServerEntries rows{{"2.2.2.2", "2", "B"}};

    // A read-only favsvrs.dat is respected.
    QFile::setPermissions(path("favsvrs.dat"), QFileDevice::ReadOwner);
    // With favsvrs.dat readable only by its owner, rebuild must fail. The failure must name that
    // file and give a reason.
    FileResult r = rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), rows, s.saveVersion);
    QVERIFY(!r);
    QCOMPARE(r.path, path("favsvrs.dat"));
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(read("favsvrs.dat"), original);
    // Write permission is restored so that the next failure can come only from the scratch file.
    QFile::setPermissions(path("favsvrs.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A vanished scratch file.
    QVERIFY(QFile::remove(path("tempsvrs.dat")));
    r = rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), rows, s.saveVersion);
    QVERIFY(!r);
    QCOMPARE(r.path, path("tempsvrs.dat"));
    QCOMPARE(read("favsvrs.dat"), original);
}

void FavFileTest::rebuildIsRepeatable() {
    // Rebuilding twice from the same scratch file and rows must give the same bytes, so nothing is
    // used up or added on the first pass.
    const SplitResult s = splitBytes("{\r\n" + blockBytes({"1.1.1.1", "1", "A"}) + "}\r\n");
    QVERIFY(rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), s.favourites, s.saveVersion));
    const QByteArray first = read("favsvrs.dat");
    QVERIFY(rebuild(path("favsvrs.dat"), path("tempsvrs.dat"), s.favourites, s.saveVersion));
    QCOMPARE(read("favsvrs.dat"), first);
}

void FavFileTest::saveWritesThroughASymbolicLink_data() {
    QTest::addColumn<QString>("firstLink");
    QTest::addColumn<QString>("secondLink");
    // The link as players make it, into a folder they keep the file in; and
    // a link to a link, the second one absolute.
    QTest::newRow("relative link") << "../store/favourites.dat" << QString();
    QTest::newRow("link to a link") << "../store/latest.dat"
                                    << "favourites.dat";
}

void FavFileTest::saveWritesThroughASymbolicLink() {
#ifdef Q_OS_WIN
    // The test is skipped on Windows, where making symbolic links needs rights that users seldom
    // have.
    QSKIP("symbolic links need rights that a Windows user seldom has");
#endif
    QFETCH(QString, firstLink);
    QFETCH(QString, secondLink);
    QVERIFY(QDir(m_dir->path()).mkpath("game"));
    QVERIFY(QDir(m_dir->path()).mkpath("store"));
    const QString favs = path("game/favsvrs.dat");
    // The file the links lead to, in its own folder beside the game folder.
    const QString real = path("store/favourites.dat");
    const QByteArray other = blockBytes({"9.9.9.9", "1", "other"}, "0");
    const QByteArray old = "{\r\n" + other + blockBytes({"1.1.1.1", "1", "A"}) + "}\r\n";
    write("store/favourites.dat", old);
    // QFile::link writes the target as given, so a relative one stays
    // relative to the link's folder.
    if (!secondLink.isEmpty())
        QVERIFY(QFile::link(real, path("store/latest.dat")));
    QVERIFY(QFile::link(firstLink, favs));
    QCOMPARE(read("game/favsvrs.dat"), old);

    const SplitResult s = split(favs, path("game/tempsvrs.dat"), "1.1.0.4");
    QVERIFY(s.result);
    ServerEntries rows = s.favourites;
    rows.append({"2.2.2.2", "2", "B"});
    QVERIFY(
        rebuild(favs, path("game/tempsvrs.dat"), rows, s.saveVersion, path("game/favsvrs.bak")));

    const QByteArray saved = "{\r\n" + other + blockBytes(rows[0]) + blockBytes(rows[1]) + "}\r\n";
    QVERIFY(QFileInfo(favs).isSymbolicLink());
    // After the save, favsvrs.dat is still a link to the same place. With two links, that is the
    // intermediate link latest.dat.
    QCOMPARE(QFileInfo(favs).symLinkTarget(),
             QFileInfo(secondLink.isEmpty() ? real : path("store/latest.dat")).absoluteFilePath());
    // The new content lands in the real file, and reading through the link gives the same bytes.
    QCOMPARE(read("store/favourites.dat"), saved);
    QCOMPARE(read("game/favsvrs.dat"), saved);
    // The backup is the old file itself, not one more way to the new one.
    QVERIFY(!QFileInfo(path("game/favsvrs.bak")).isSymbolicLink());
    QCOMPARE(read("game/favsvrs.bak"), old);
    // No ".part" file is left in either folder.
    QCOMPARE(QDir(path("game")).entryList({"*.part"}, QDir::Files | QDir::System), QStringList());
    QCOMPARE(QDir(path("store")).entryList({"*.part"}, QDir::Files | QDir::System), QStringList());
}

// No QCoreApplication is created for these file tests.
QTEST_APPLESS_MAIN(FavFileTest)
#include "tst_favfile.moc"
