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

// The first 20 lines of a favourite block, as a crash in the middle of a
// write leaves them.
QByteArray cutShortFavourite() {
    const QByteArray whole = favourite("10.0.0.9", "cut short");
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
    const QByteArray cut = cutShortFavourite();

    // A crash cut the file inside a block and the load's repair appended "}".
    QTest::newRow("block cut short, then repaired") << "{\r\n" + first + second + cut + "}\r\n"
                                                    << both << "{\r\n" + cut + "\t}\r\n";
    QTest::newRow("end of the file inside a block")
        << "{\r\n" + first + cut << ServerEntries{{"10.0.0.1", "27015", "first"}}
        << "{\r\n" + cut + "\t}\r\n";
    const QByteArray openSubBlock =
        "\tserver\r\n\t{\r\n\t\tplayers\r\n\t\t{\r\n\t\t\t\"name\" \"x\"\r\n";
    QTest::newRow("sub-block left open") << "{\r\n" + first + openSubBlock + "}\r\n"
                                         << ServerEntries{{"10.0.0.1", "27015", "first"}}
                                         << "{\r\n" + openSubBlock + "\t\t}\r\n\t}\r\n";
    // The line after a server line opens its block whatever it holds, as
    // the game reads it: here a line "}" or a favourite's server line. The
    // block then takes in what follows up to the end of its level; it is
    // closed where the file was, and nothing in it turns into a favourite at
    // the next load.
    QTest::newRow("server line followed by a line \"}\"")
        << "{\r\nmy server\r\n}\r\n\t{\r\n" + first + second + "}\r\n"
        << ServerEntries{}
        << "{\r\nmy server\r\n}\r\n\t{\r\n" + first + second + "\t\t}\r\n\t}\r\n";
    QTest::newRow("server line followed by a favourite")
        << "{\r\nmy server\r\n" + first + "\t{\r\n" + second + "}\r\n"
        << ServerEntries{}
        << "{\r\nmy server\r\n" + first + "\t{\r\n" + second + "\t\t}\r\n\t}\r\n";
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
