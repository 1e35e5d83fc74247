// SPDX-License-Identifier: GPL-3.0-or-later
// Files that the fuzz targets turned up, each one a way to lose favourites
// at the next load after a save of the unchanged list.

#include "core/favfile/favfileformat.h"
#include "core/favfile/favouritesfile.h"
#include "core/text/linewriter.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(ServerEntries)

using namespace FavFile;

namespace {

QByteArray blockBytes(const ServerEntry &entry, const char *favourite) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LineWriter out(&buffer);
    writeServerBlock(out, entry, QString::fromLatin1(favourite), u"1.1.0.4");
    if (!out.ok())
        qFatal("a block could not be written to memory");
    return buffer.data();
}

QByteArray favourite(const char *address, const char *name) {
    return blockBytes(
        {QString::fromLatin1(address), QStringLiteral("27015"), QString::fromLatin1(name)}, "1");
}

// The first 20 lines of a block, as a crash in the middle of a write leaves
// them: past its favourite line, short of its version.
QByteArray cutShort(const QByteArray &whole) {
    qsizetype end = 0;
    for (int line = 0; line < 20; ++line)
        end = whole.indexOf("\r\n", end) + 2;
    return whole.left(end);
}

} // namespace

class FuzzRegressionsTest : public QObject {
    Q_OBJECT
private slots:
    void savedFavouritesComeBackAtTheNextLoad_data();
    void savedFavouritesComeBackAtTheNextLoad();
};

void FuzzRegressionsTest::savedFavouritesComeBackAtTheNextLoad_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ServerEntries>("rows");
    QTest::addColumn<QByteArray>("carried");

    const QByteArray first = favourite("10.0.0.1", "first");
    const QByteArray second = favourite("10.0.0.2", "second");
    const ServerEntries both{{"10.0.0.1", "27015", "first"}, {"10.0.0.2", "27015", "second"}};
    const QByteArray cut = cutShort(blockBytes({"10.0.0.9", "27015", "cut short"}, "0"));
    const QByteArray cutFavourite = cutShort(favourite("10.0.0.8", "cut favourite"));

    // A crash cut the file inside a block and the load's repair appended "}".
    QTest::newRow("block cut short, then repaired") << "{\r\n" + first + second + cut + "}\r\n"
                                                    << both << "{\r\n" + cut + "\t}\r\n";
    QTest::newRow("end of the file inside a block")
        << "{\r\n" + first + cut << ServerEntries{{"10.0.0.1", "27015", "first"}}
        << "{\r\n" + cut + "\t}\r\n";
    // The game reads a favourite cut short as a favourite, so the list shows
    // it and the save writes it whole.
    QTest::newRow("favourite cut short, then repaired")
        << "{\r\n" + first + cutFavourite + "}\r\n"
        << ServerEntries{{"10.0.0.1", "27015", "first"}, {"10.0.0.8", "27015", "cut favourite"}}
        << QByteArray("{\r\n");
    const QByteArray openSubBlock =
        "\tserver\r\n\t{\r\n\t\tplayers\r\n\t\t{\r\n\t\t\t\"name\" \"x\"\r\n";
    QTest::newRow("sub-block left open") << "{\r\n" + first + openSubBlock + "}\r\n"
                                         << ServerEntries{{"10.0.0.1", "27015", "first"}}
                                         << "{\r\n" + openSubBlock + "\t\t}\r\n\t}\r\n";
    // A server line whose next line does not open a block is given an
    // opening line, so the level that the file closes after it is its own
    // and not the list's. A line "}" then closes it at once; a favourite's
    // server line is taken into it up to the end of its level, and nothing
    // in it turns into a favourite at the next load.
    QTest::newRow("server line followed by a line \"}\"")
        << "{\r\nmy server\r\n}\r\n\t{\r\n" + first + second + "}\r\n"
        << both << QByteArray("{\r\nmy server\r\n\t{\r\n}\r\n\t{\r\n\t}\r\n");
    QTest::newRow("server line followed by a favourite")
        << "{\r\nmy server\r\n" + first + "\t{\r\n" + second + "}\r\n"
        << ServerEntries{}
        << "{\r\nmy server\r\n\t{\r\n" + first + "\t{\r\n" + second + "\t\t}\r\n\t}\r\n";
}

void FuzzRegressionsTest::savedFavouritesComeBackAtTheNextLoad() {
    QFETCH(QByteArray, file);
    QFETCH(ServerEntries, rows);
    QFETCH(QByteArray, carried);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString favs = dir.filePath(QStringLiteral("favsvrs.dat"));
    const QString temp = dir.filePath(QStringLiteral("tempsvrs.dat"));
    {
        QFile out(favs);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
    }
    auto scratch = [&temp] {
        QFile in(temp);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };

    const SplitResult loaded = split(favs, temp, QStringLiteral("1.1.0.4"));
    QVERIFY(loaded.result);
    QCOMPARE(loaded.favourites, rows);
    const QByteArray firstScratch = scratch();

    QVERIFY(rebuild(favs, temp, loaded.favourites, loaded.saveVersion));
    const SplitResult again = split(favs, temp, QStringLiteral("1.1.0.4"));
    QVERIFY(again.result);
    QCOMPARE(again.favourites, rows);
    // Every line carried over stays, and the added lines are there once.
    QCOMPARE(firstScratch, carried);
    QCOMPARE(scratch(), carried);
}

QTEST_GUILESS_MAIN(FuzzRegressionsTest)
#include "tst_fuzzregressions.moc"
