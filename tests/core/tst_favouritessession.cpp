// SPDX-License-Identifier: GPL-3.0-or-later
#include "bracereader.h"
#include "core/favfile/favfileformat.h"
#include "core/favfile/favouritessession.h"
#include "core/text/linewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A run's favourites, from the load to the save, without a window: the lock,
// the repair, the outside change and the save that each answer chooses.
class FavouritesSessionTest : public QObject {
    Q_OBJECT
public:
    // Each value is one thing the other program does to favsvrs.dat between the load and the save,
    // and saveAfterAnOutsideChange carries out each one in its switch.
    enum class Outside { Nothing, SameBytes, AddsAServer, Emptied, CutShort, Removed, AFolder };
    Q_ENUM(Outside)

private slots:
    void init();
    void loadRepairsAndSplits_data();
    void loadRepairsAndSplits();
    void saveAfterAnOutsideChange_data();
    void saveAfterAnOutsideChange();
    void aSecondSessionOnTheFolderIsKeptOut();

private:
    QString file(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    // A failed QVERIFY or QCOMPARE here returns from this helper only, but Qt still marks the
    // running test as failed.
    void write(const char *name, const QByteArray &bytes) const {
        QFile out(file(name));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }
    // Gives an empty array when the file cannot be opened, so for the Removed and AFolder rows
    // `before` is empty.
    QByteArray read(const char *name) const {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

Q_DECLARE_METATYPE(FavouritesSession::Save)
Q_DECLARE_METATYPE(FavFile::OutsideChange)

namespace {

// These three share no address or port, so none of them matches another as a server.
const ServerEntry kA{"10.0.0.1", "27015", "Alpha"};
const ServerEntry kB{"10.0.0.2", "27016", "Bravo"};
const ServerEntry kC{"10.0.0.3", "27017", "Charlie"};

QByteArray block(const ServerEntry &entry, const char16_t *favourite) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        LineWriter out(&buffer);
        FavFile::writeServerBlock(out, entry, favourite, u"1.1.0.4");
        if (!out.ok())
            qFatal("writing to memory failed");
    }
    return buffer.data();
}

QByteArray favourite(const ServerEntry &entry) {
    return block(entry, u"1");
}

// Every non-favourite has the name "Other" and port 27015 and differs only by address, which is
// why a merged result can list "Other" twice.
QByteArray other(const char *address) {
    return block({QString::fromLatin1(address), QStringLiteral("27015"), QStringLiteral("Other")},
                 u"0");
}

// Wraps the blocks in an opening and a closing brace line, each ending in CRLF, to make a whole
// file.
QByteArray listOf(const QByteArray &blocks) {
    return "{\r\n" + blocks + "}\r\n";
}

// The servers' names as the game reads the file.
QByteArrayList namesForTheGame(const QByteArray &bytes) {
    QByteArrayList names;
    const BraceReader::Reading reading = BraceReader::read(bytes);
    // A file whose outer braces do not both open and close yields one sentinel name, so the
    // comparison fails with a readable value instead of an empty list.
    if (!reading.opened || !reading.closed)
        return {"(the game cannot read the file)"};
    for (const BraceReader::Server &server : reading.servers)
        names.append(server.name);
    return names;
}

} // namespace

// Each test function and data row gets a fresh folder. The empty hl.exe is there before start(),
// and loadRepairsAndSplits expects hasGame() to be true.
void FavouritesSessionTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    write("hl.exe", QByteArray());
}

void FavouritesSessionTest::loadRepairsAndSplits_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<ServerEntries>("listed");
    QTest::addColumn<QByteArray>("carried");
    const QByteArray whole = listOf(favourite(kA) + other("9.9.9.9") + favourite(kB));
    // The scratch file tempsvrs.dat is expected to hold the opening brace followed by the
    // non-favourite blocks, here the block for 9.9.9.9.
    QTest::newRow("whole") << whole << true << ServerEntries{kA, kB} << "{\r\n" + other("9.9.9.9");
    // chopped(3) removes the final "}\r\n", so the list never closes and the file is not whole.
    QTest::newRow("without its last line")
        << whole.chopped(3) << false << ServerEntries{kA, kB} << "{\r\n" + other("9.9.9.9");
    QTest::newRow("empty") << QByteArray() << false << ServerEntries{} << QByteArray();
    // A whole one-favourite list followed by only the first 200 bytes of another block. The file
    // counts as not whole, yet only Alpha is listed.
    const QByteArray cut = listOf(favourite(kA)) + other("9.9.9.9").left(200);
    QTest::newRow("cut inside a server after the list's end")
        << cut << false << ServerEntries{kA} << QByteArray("{\r\n");
}

void FavouritesSessionTest::loadRepairsAndSplits() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QFETCH(ServerEntries, listed);
    QFETCH(QByteArray, carried);
    write("favsvrs.dat", bytes);

    FavouritesSession session;
    QCOMPARE(session.start(m_dir->path()), FolderLock::Outcome::Taken);
    QVERIFY(session.hasGame());
    QVERIFY(!session.isLoaded());
    const FavFile::WholeCheck check = session.checkWhole();
    QVERIFY(check.result);
    QCOMPARE(check.whole, whole);
    // A file that is not whole must be repaired before loading, and after the repair checkWhole
    // has to report it whole.
    if (!whole) {
        QVERIFY(session.repair(check));
        QVERIFY(session.checkWhole().whole);
    }
    const QByteArray loaded = read("favsvrs.dat");
    const FavFile::SplitResult split = session.load(QStringLiteral("1.1.0.9"));
    QVERIFY(split.result);
    QVERIFY(session.isLoaded());
    QCOMPARE(split.favourites, listed);
    QCOMPARE(session.saveVersion(),
             listed.isEmpty() ? QStringLiteral("1.1.0.9") : QStringLiteral("1.1.0.4"));
    // With fewer than two favourites (the empty and cut rows), only the start of the scratch file
    // is fixed, so only its prefix is compared.
    if (listed.size() < 2)
        QVERIFY(read("tempsvrs.dat").startsWith(carried));
    else
        QCOMPARE(read("tempsvrs.dat"), carried);
    // The copy of the file as loaded waits for the save.
    QCOMPARE(read("loadedsvrs.dat"), loaded);

    // Saving what was loaded gives the game every server.
    QVERIFY(session.save(FavouritesSession::Save::AsLoaded, listed, session.checkOutsideChange())
                .result);
    // After the save the file on disk no longer matches the copy taken at load, so the check
    // reports Changed.
    QCOMPARE(session.checkOutsideChange().change, FavFile::OutsideChange::Changed);
    // finish must remove the scratch file, the copy made at load and the folder's lock file.
    session.finish();
    for (const char *name : {"tempsvrs.dat", "loadedsvrs.dat", "tallowmere.lock"})
        QVERIFY2(!QFile::exists(file(name)), name);
}

void FavouritesSessionTest::saveAfterAnOutsideChange_data() {
    QTest::addColumn<Outside>("outside");
    QTest::addColumn<FavFile::OutsideChange>("change");
    QTest::addColumn<FavouritesSession::Save>("how");
    QTest::addColumn<QByteArrayList>("saved");
    QTest::addColumn<bool>("backupIsTheLoadedFile");
    using C = FavFile::OutsideChange;
    using S = FavouritesSession::Save;
    // At load: Other nine, Alpha and Bravo. The list then drops Bravo and
    // adds Charlie. The other program adds Other eight and the favourite
    // Delta.
    const QByteArrayList asLoaded{"Other", "Alpha", "Charlie"};
    QTest::newRow("no change") << Outside::Nothing << C::None << S::AsLoaded << asLoaded << true;
    QTest::newRow("the same bytes written again")
        << Outside::SameBytes << C::None << S::AsLoaded << asLoaded << true;
    QTest::newRow("a server added, merged")
        << Outside::AddsAServer << C::Changed << S::Merged
        << QByteArrayList{"Other", "Other", "Alpha", "Charlie", "Delta"} << false;
    QTest::newRow("a server added, saved as loaded")
        << Outside::AddsAServer << C::Changed << S::AsLoaded << asLoaded << false;
    // An emptied or truncated file counts as Damaged. Saving over it as loaded leaves the loaded
    // file as the backup, not the damaged bytes.
    QTest::newRow("emptied") << Outside::Emptied << C::Damaged << S::AsLoadedOverDamage << asLoaded
                             << true;
    QTest::newRow("cut short") << Outside::CutShort << C::Damaged << S::AsLoadedOverDamage
                               << asLoaded << true;
    // An empty `saved` list marks rows where no save is attempted, because the file is gone or is
    // now a folder.
    QTest::newRow("removed") << Outside::Removed << C::Vanished << S::AsLoaded << QByteArrayList{}
                             << false;
    QTest::newRow("replaced by a folder")
        << Outside::AFolder << C::Unreadable << S::AsLoaded << QByteArrayList{} << false;
}

void FavouritesSessionTest::saveAfterAnOutsideChange() {
    QFETCH(Outside, outside);
    QFETCH(FavFile::OutsideChange, change);
    QFETCH(FavouritesSession::Save, how);
    QFETCH(QByteArrayList, saved);
    QFETCH(bool, backupIsTheLoadedFile);
    const QByteArray loaded = listOf(other("9.9.9.9") + favourite(kA) + favourite(kB));
    write("favsvrs.dat", loaded);
    FavouritesSession session;
    QCOMPARE(session.start(m_dir->path()), FolderLock::Outcome::Taken);
    QVERIFY(session.load(QStringLiteral("1.1.0.4")).result);
    // The list being saved drops Bravo and adds Charlie, compared with what was loaded.
    const ServerEntries rows{kA, kC};

    const QByteArray byTheOther = listOf(other("9.9.9.9") + other("8.8.8.8") + favourite(kA) +
                                         favourite(kB) + favourite({"10.0.0.4", "27018", "Delta"}));
    switch (outside) {
    case Outside::Nothing:
        break;
    case Outside::SameBytes:
        QVERIFY(QFile::remove(file("favsvrs.dat")));
        write("favsvrs.dat", loaded);
        break;
    case Outside::AddsAServer:
        write("favsvrs.dat", byTheOther);
        break;
    case Outside::Emptied:
        write("favsvrs.dat", QByteArray());
        break;
    case Outside::CutShort:
        // Keeps two thirds of the other program's bytes, so the file ends inside its server list.
        write("favsvrs.dat", byTheOther.left(byTheOther.size() * 2 / 3));
        break;
    case Outside::Removed:
        QVERIFY(QFile::remove(file("favsvrs.dat")));
        break;
    case Outside::AFolder:
        QVERIFY(QFile::remove(file("favsvrs.dat")));
        QVERIFY(QDir(m_dir->path()).mkdir("favsvrs.dat"));
        break;
    }
    // Taken after the outside change, so for Changed rows this is what the backup must equal.
    const QByteArray before = read("favsvrs.dat");
    const FavFile::OutsideChangeCheck check = session.checkOutsideChange();
    QCOMPARE(check.change, change);
    // Only an emptied file sets `empty`. A truncated file is Damaged but not empty.
    QCOMPARE(check.empty, outside == Outside::Emptied);

    if (saved.isEmpty()) {
        // Nothing to save over: the caller tells the player and keeps the
        // list, and what it needs is all still there.
        QCOMPARE(read("loadedsvrs.dat"), loaded);
        // The scratch file still holds the opening brace and the carried non-favourite block,
        // ready for a later save.
        QCOMPARE(read("tempsvrs.dat"), "{\r\n" + other("9.9.9.9"));
        return;
    }
    QVERIFY(session.save(how, rows, check).result);
    QCOMPARE(namesForTheGame(read("favsvrs.dat")), saved);
    // For the no-change and Damaged rows the backup is the file as loaded. When the other program
    // changed it, the backup is the file as the save found it.
    QCOMPARE(read("favsvrs.bak"), backupIsTheLoadedFile ? loaded : before);
}

void FavouritesSessionTest::aSecondSessionOnTheFolderIsKeptOut() {
    const QByteArray loaded = listOf(favourite(kA));
    write("favsvrs.dat", loaded);
    FavouritesSession first;
    QCOMPARE(first.start(m_dir->path()), FolderLock::Outcome::Taken);
    QVERIFY(first.load(QStringLiteral("1.1.0.4")).result);
    const QByteArray scratch = read("tempsvrs.dat");

    FavouritesSession second;
    // The first session's lock keeps the second one out, and the second stays unloaded.
    QCOMPARE(second.start(m_dir->path()), FolderLock::Outcome::HeldElsewhere);
    QVERIFY(!second.isLoaded());
    // Finishing a session that never loaded touches no file of the other's.
    second.finish();
    // The second session's finish must leave the first session's scratch file and loaded copy
    // untouched.
    QCOMPARE(read("tempsvrs.dat"), scratch);
    QCOMPARE(read("loadedsvrs.dat"), loaded);

    first.finish();
    // Once the first session finishes and releases the lock, the same second session can take the
    // folder.
    QCOMPARE(second.start(m_dir->path()), FolderLock::Outcome::Taken);
}

QTEST_GUILESS_MAIN(FavouritesSessionTest)
#include "tst_favouritessession.moc"
