// SPDX-License-Identifier: GPL-3.0-or-later
#include "bracereader.h"
#include "core/favfile/favouritesfile.h"
#include "core/favfile/favouritesmerge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace FavFile;

Q_DECLARE_METATYPE(FavFile::OutsideChange)

namespace {

QByteArray fixture(const QString &name) {
    QFile file(QStringLiteral(TALLOWMERE_TEST_DATA "/outside/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The names of the favourites and of the other servers, as the game reads
// the file.
struct GameView {
    QByteArrayList favourites;
    QByteArrayList others;
};

GameView gameView(const QByteArray &bytes) {
    const BraceReader::Reading reading = BraceReader::read(bytes);
    GameView view;
    if (!reading.opened || !reading.closed)
        return view;
    for (const BraceReader::Server &server : reading.servers)
        (server.isFavourite() ? view.favourites : view.others).append(server.name);
    return view;
}

} // namespace

// favsvrs.dat changed by another program (the game, at its exit) between the
// load and the save.
class FavouritesMergeTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void outsideChange_data();
    void outsideChange();
    void mergeAddsEachNewFavouriteOnce();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void write(const QString &name, const QByteArray &bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray read(const QString &name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void FavouritesMergeTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void FavouritesMergeTest::outsideChange_data() {
    QTest::addColumn<QString>("outside");
    QTest::addColumn<FavFile::OutsideChange>("change");
    QTest::addColumn<QByteArrayList>("favourites");
    QTest::addColumn<QByteArrayList>("others");
    // At load the file holds Other nine, Alpha and Bravo; the list then
    // drops Bravo and adds Charlie.
    QTest::newRow("adds a favourite")
        << "adds-favourite.dat" << OutsideChange::Changed
        << QByteArrayList{"Alpha", "Charlie", "Delta"} << QByteArrayList{"Other nine"};
    QTest::newRow("adds another server")
        << "adds-server.dat" << OutsideChange::Changed << QByteArrayList{"Alpha", "Charlie"}
        << QByteArrayList{"Other nine", "Other eight"};
    QTest::newRow("removes a server") << "removes-server.dat" << OutsideChange::Changed
                                      << QByteArrayList{"Alpha", "Charlie"} << QByteArrayList{};
    QTest::newRow("rewrites the same content")
        << "loaded.dat" << OutsideChange::None << QByteArrayList{"Alpha", "Charlie"}
        << QByteArrayList{"Other nine"};
    QTest::newRow("vanished") << QString() << OutsideChange::Vanished << QByteArrayList{}
                              << QByteArrayList{};
    QTest::newRow("unreadable") << "/" << OutsideChange::Unreadable << QByteArrayList{}
                                << QByteArrayList{};
}

void FavouritesMergeTest::outsideChange() {
    QFETCH(QString, outside);
    QFETCH(FavFile::OutsideChange, change);
    QFETCH(QByteArrayList, favourites);
    QFETCH(QByteArrayList, others);
    const QString favs = path("favsvrs.dat");
    const QString temp = path("tempsvrs.dat");
    const QString bak = path("favsvrs.bak");

    write("favsvrs.dat", fixture("loaded.dat"));
    const SplitResult s = split(favs, temp, "1.1.0.4");
    QVERIFY(s.result);
    const LoadedFile loaded{true, s.fingerprint, s.favourites};
    QCOMPARE(s.favourites.size(), 2);
    const ServerEntries rows{s.favourites[0], {"10.0.0.3", "27015", "Charlie"}};

    // The other program writes a new file in the old one's place.
    QVERIFY(QFile::remove(favs));
    if (outside == "/")
        QVERIFY(QDir(m_dir->path()).mkdir("favsvrs.dat"));
    else if (!outside.isEmpty())
        write("favsvrs.dat", fixture(outside));

    const OutsideChangeCheck check = checkOutsideChange(favs, loaded);
    QCOMPARE(int(check.change), int(change));
    if (change == OutsideChange::Vanished || change == OutsideChange::Unreadable) {
        QCOMPARE(check.result.path, favs);
        QVERIFY(!check.result.reason.isEmpty());
        // Nothing is made in the file's place, and no backup.
        QVERIFY(!rebuildMerged(favs, rows, loaded.favourites, s.saveVersion, bak));
        QCOMPARE(QFile::exists(favs), change == OutsideChange::Unreadable);
        QVERIFY(!QFile::exists(bak));
        return;
    }

    // The merge, or today's save when nothing changed; the backup is the
    // file as it was just before.
    const QByteArray before = read("favsvrs.dat");
    const FileResult saved = change == OutsideChange::None
                                 ? rebuild(favs, temp, rows, s.saveVersion, bak)
                                 : rebuildMerged(favs, rows, loaded.favourites, s.saveVersion, bak);
    QVERIFY(saved);
    QCOMPARE(read("favsvrs.bak"), before);
    GameView view = gameView(read("favsvrs.dat"));
    QCOMPARE(view.favourites, favourites);
    QCOMPARE(view.others, others);
    if (change == OutsideChange::None)
        return;

    // Replacing the changed file gives the list alone after the servers as
    // they were loaded.
    write("favsvrs.dat", before);
    QVERIFY(rebuild(favs, temp, rows, s.saveVersion, bak));
    QCOMPARE(read("favsvrs.bak"), before);
    view = gameView(read("favsvrs.dat"));
    QCOMPARE(view.favourites, (QByteArrayList{"Alpha", "Charlie"}));
    QCOMPARE(view.others, QByteArrayList{"Other nine"});
}

void FavouritesMergeTest::mergeAddsEachNewFavouriteOnce() {
    const ServerEntry a{"1.1.1.1", "1", "A"};
    const ServerEntry b{"2.2.2.2", "2", "B"};
    const ServerEntry c{"3.3.3.3", "3", "C"};
    // The same address with another port is another server; the same
    // address and port under another name is the same one.
    const ServerEntry otherPort{"1.1.1.1", "01", "A on another port"};
    QCOMPARE(
        mergedFavourites(
            {b}, {a},
            {a, {b.address, b.port, "B renamed"}, c, otherPort, {c.address, c.port, "C again"}}),
        (ServerEntries{b, c, otherPort}));
    QCOMPARE(mergedFavourites({}, {a, b}, {a}), ServerEntries{});
    QCOMPARE(mergedFavourites({a, a}, {}, {}), (ServerEntries{a, a}));
}

QTEST_APPLESS_MAIN(FavouritesMergeTest)
#include "tst_favouritesmerge.moc"
