// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/favfile/favouritesfile.h"
#include "core/text/filechecks.h"
#include "filesizelimit.h"
#include "listrows.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeView>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

// Declares ServerEntries as a metatype so QCOMPARE can compare and print lists of rows.
Q_DECLARE_METATYPE(ServerEntries)

namespace {

ServerEntry row(int n) {
    return {QStringLiteral("10.0.%1.%2").arg(n / 250).arg(n % 250), QStringLiteral("27015"),
            QStringLiteral("Server number %1").arg(n)};
}

// A loaded window over favourites 1..favourites and as many other servers.
QByteArray loadFolder(MainWindowFixture &f, int favourites, int others = 0) {
    // The file is an opening brace, the other servers, the favourites and a closing brace, each
    // line ending in CRLF; the bytes are returned so tests can compare favsvrs.dat with them
    // afterwards.
    QByteArray bytes = "{\r\n";
    for (int n = 0; n < others; ++n)
        bytes += TestGameFolder::otherBlock(QStringLiteral("9.9.%1.%2").arg(n / 250).arg(n % 250));
    for (int n = 1; n <= favourites; ++n)
        bytes += TestGameFolder::favouriteBlock(row(n));
    bytes += "}\r\n";
    f.folder.write("favsvrs.dat", bytes);
    f.load();
    return bytes;
}

// Messages name files with native separators, so the path is converted before it is looked for in
// the text.
bool mentions(const ScriptedDialogs::Shown &box, const QString &file) {
    return box.text.contains(QDir::toNativeSeparators(file));
}

} // namespace

// Every write the program makes can fail. After each failure: favsvrs.dat is
// the old file or the complete new one, the list is as it was before the
// command, the user is told which file failed and why, and the program goes
// on working.
class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    void fullDiskDuringTheSave();
    void vanishedOrReadOnlyScratchFileAtSave();
    void fullDiskDuringTheExport();
    void fullDiskDuringTheUndoSnapshot();
    void fullDiskForTheLoadersScratchFile();
    void scratchFileThatCannotBeCreatedAtStart();
    void readOnlyGameFolderAtStart();
};

void FaultsTest::fullDiskDuringTheSave() {
#ifndef Q_OS_UNIX
    QSKIP("The full disk is simulated with a file size limit.");
#else
    MainWindowFixture f;
    const QByteArray original = loadFolder(f, 50);
    appendEntry(*f.window->model(), row(999));
    const ServerEntries rows = f.rows();
    {
        // The limit is the size of the file as loaded, so that file would fit but the list with
        // its 51st row cannot be written; leaving the block lifts the limit.
        FileSizeLimit full(original.size());
        // Yes answers the save question; the second box shown is the warning about the failed
        // write.
        f.dialogs->answers.enqueue(QMessageBox::Yes);
        // close() returns false: a failed save keeps the window open.
        QVERIFY(!f.window->close());
    }
    QCOMPARE(f.dialogs->shown.size(), 2);
    QVERIFY(mentions(f.dialogs->shown[1], f.folder.file("favsvrs.dat")));
    QVERIFY(f.dialogs->shown[1].text.contains("too large", Qt::CaseInsensitive));
    // The file as loaded, byte for byte, shows that the failed write left no half-written
    // favsvrs.dat behind.
    QCOMPARE(f.folder.read("favsvrs.dat"), original);
    QCOMPARE(f.rows(), rows);
    QVERIFY(f.window->isVisible());
    // Room again: the same close saves everything.
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    // A fresh start reads back what the second close wrote, so the check covers the rows the file
    // really holds, not only its bytes.
    MainWindowFixture again;
    again.folder.write("favsvrs.dat", f.folder.read("favsvrs.dat"));
    again.load();
    QCOMPARE(again.rows(), rows);
#endif
}

void FaultsTest::vanishedOrReadOnlyScratchFileAtSave() {
    MainWindowFixture f;
    const QByteArray original = loadFolder(f, 3, 2);
    // The scratch file is only read at save, so a read-only one is no
    // obstacle.
    QFile::setPermissions(f.folder.file("tempsvrs.dat"), QFileDevice::ReadOwner);
    // The scratch bytes are kept so the file can be put back for the second half of the test.
    const QByteArray scratch = f.folder.read("tempsvrs.dat");
    // Windows deletes no file marked read-only, whoever asks.
    QVERIFY(removeOwnFile(f.folder.file("tempsvrs.dat")));
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    // With tempsvrs.dat gone the save cannot rebuild the file: the last box names tempsvrs.dat,
    // favsvrs.dat stays as loaded and the list keeps its three favourites.
    QVERIFY(!f.window->close());
    QVERIFY(mentions(f.dialogs->shown.last(), f.folder.file("tempsvrs.dat")));
    QCOMPARE(f.folder.read("favsvrs.dat"), original);
    QCOMPARE(f.rows().size(), 3);

    // Put back and marked read-only again, the scratch file is only read, so this close saves.
    f.folder.write("tempsvrs.dat", scratch);
    QFile::setPermissions(f.folder.file("tempsvrs.dat"), QFileDevice::ReadOwner);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    // The rebuild writes the other servers from the scratch file and then the unchanged
    // favourites, the same order loadFolder used, so the file matches the original byte for byte.
    QCOMPARE(f.folder.read("favsvrs.dat"), original);
    // The scratch file is the program's own: gone at the end even when
    // marked read-only, and made anew over one a crash left marked so.
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    MainWindowFixture again;
    again.folder.write("favsvrs.dat", original);
    again.folder.write("tempsvrs.dat", scratch);
    QFile::setPermissions(again.folder.file("tempsvrs.dat"), QFileDevice::ReadOwner);
    // The stale read-only scratch file from an earlier run is replaced at load; splitting the same
    // favsvrs.dat gives the same bytes again.
    again.load();
    QCOMPARE(again.rows().size(), 3);
    QCOMPARE(again.folder.read("tempsvrs.dat"), scratch);
}

void FaultsTest::fullDiskDuringTheExport() {
#ifndef Q_OS_UNIX
    QSKIP("The full disk is simulated with a file size limit.");
#else
    MainWindowFixture f;
    loadFolder(f, 20);
    // An older export sits at the target path, so a failed export must leave it whole.
    f.folder.write("list.fsv", "an older export");
    // The queued path answers the file dialog, so the export goes to list.fsv.
    f.dialogs->files.enqueue(f.folder.file("list.fsv"));
    {
        // With a 256-byte limit the export of twenty rows fails while it writes, as the checks
        // below show.
        FileSizeLimit full(256);
        f.window->exporter()->trigger();
    }
    QCOMPARE(f.folder.read("list.fsv"), QByteArray("an older export"));
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(mentions(f.dialogs->shown[0], f.folder.file("list.fsv")));
    // The window leaves its busy state after the failure, so the user can go on.
    QVERIFY(!f.window->isBusy());
    // Exactly one file matches list.fsv*, so no partial or temporary file is left beside the
    // export.
    QCOMPARE(QDir(f.folder.path()).entryList({"list.fsv*"}, QDir::Files).size(), 1);
#endif
}

void FaultsTest::fullDiskDuringTheUndoSnapshot() {
#ifndef Q_OS_UNIX
    QSKIP("The full disk is simulated with a file size limit.");
#else
    MainWindowFixture f;
    loadFolder(f, 20);
    const ServerEntries rows = f.rows();
    // The undo file as loaded, to show below that neither failed command changed it.
    const QByteArray buffer = f.folder.read("undofile.fud");
    // Selects every row, so a successful removal would empty the list.
    f.window->favs()->selectAll();
    {
        // With 64 bytes allowed no new snapshot can be written, and both commands stop before they
        // change the list.
        FileSizeLimit full(64);
        f.window->removeSelected();
        // Ok answers the confirmation that clearing the list asks; the three boxes are the
        // removal's failure, that confirmation and the clear's failure, and the first and third
        // name undofile.fud.
        f.dialogs->answers.enqueue(QMessageBox::Ok);
        f.window->clearList();
    }
    QCOMPARE(f.rows(), rows);
    QCOMPARE(f.folder.read("undofile.fud"), buffer);
    // Undo stays disabled because no snapshot was stored.
    QVERIFY(!f.window->undoafier()->isEnabled());
    const QStringList texts = f.dialogs->texts();
    QCOMPARE(texts.size(), 3);
    QVERIFY(mentions(f.dialogs->shown[0], f.folder.file("undofile.fud")));
    QVERIFY(mentions(f.dialogs->shown[2], f.folder.file("undofile.fud")));
    // With room again the same command works.
    f.window->removeSelected();
    QCOMPARE(f.rows(), ServerEntries{});
#endif
}

void FaultsTest::fullDiskForTheLoadersScratchFile() {
#ifndef Q_OS_UNIX
    QSKIP("The full disk is simulated with a file size limit.");
#else
    MainWindowFixture f;
    // Forty other servers must go to the scratch file at load, against a 4096-byte limit, so
    // writing tempsvrs.dat fails.
    QByteArray bytes = "{\r\n";
    for (int n = 0; n < 40; ++n)
        bytes += TestGameFolder::otherBlock(QStringLiteral("9.9.9.%1").arg(n));
    bytes += TestGameFolder::favouriteBlock(row(1)) + "}\r\n";
    f.folder.write("favsvrs.dat", bytes);
    {
        FileSizeLimit full(4096);
        f.load();
    }
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(mentions(f.dialogs->shown[0], f.folder.file("tempsvrs.dat")));
    // The load is abandoned: nothing is loaded, the list is empty, the partial scratch file is
    // removed and favsvrs.dat is unchanged.
    QCOMPARE(f.globals->favourites.isLoaded(), false);
    QCOMPARE(f.rows(), ServerEntries{});
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QCOMPARE(f.folder.read("favsvrs.dat"), bytes);
    // Nothing will be saved, and closing asks nothing.
    QVERIFY(f.window->close());
    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(f.folder.read("favsvrs.dat"), bytes);
#endif
}

void FaultsTest::scratchFileThatCannotBeCreatedAtStart() {
    MainWindowFixture f;
    // A folder named tempsvrs.dat stops the scratch file from being created on every platform, so
    // this test needs no size limit and is not skipped.
    QVERIFY(QDir(f.folder.path()).mkdir("tempsvrs.dat"));
    const QByteArray bytes = "{\r\n" + TestGameFolder::favouriteBlock(row(1)) + "}\r\n";
    f.folder.write("favsvrs.dat", bytes);
    f.load();
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(mentions(f.dialogs->shown[0], f.folder.file("tempsvrs.dat")));
    QCOMPARE(f.globals->favourites.isLoaded(), false);
    QCOMPARE(f.folder.read("favsvrs.dat"), bytes);
    // The program goes on working: the list can still be filled and exported.
    appendEntry(*f.window->model(), row(2));
    // The queued path answers the export's file dialog and the queued Yes answers the question the
    // export then asks.
    f.dialogs->files.enqueue(f.folder.file("rescue.fsv"));
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.window->exporter()->trigger();
    QVERIFY(f.folder.read("rescue.fsv").contains("Server number 2"));
}

void FaultsTest::readOnlyGameFolderAtStart() {
#ifndef Q_OS_UNIX
    QSKIP("Uses POSIX permissions.");
#else
    TestGameFolder folder;
    const QByteArray bytes = "{\r\n" + TestGameFolder::favouriteBlock(row(1)) + "}\r\n";
    folder.write("favsvrs.dat", bytes);
    // The folder keeps read and search rights for everyone but loses all write rights, so no file
    // can be created in it.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    // favsvrs.dat itself becomes read-only for everyone.
    QFile::setPermissions(folder.file("favsvrs.dat"),
                          QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
    const QString favs = folder.file("favsvrs.dat");
    const QString temp = folder.file("tempsvrs.dat");
    // Permissions do not bind the superuser, so the load runs in a child that
    // has given up its rights, as an ordinary player's program would.
    const pid_t child = fork();
    if (child == 0) {
        // A child running as root drops to group and user 65534 before the load; exit code 3 marks
        // a failed drop.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const FavFile::SplitResult split = FavFile::split(favs, temp, "1.1.0.4");
        // Exit code 1 when split.result converts to true; 0 when it is false, names tempsvrs.dat
        // as its path and no favourites came back; 2 otherwise.
        _exit(split.result ? 1 : (split.result.path == temp && split.favourites.isEmpty() ? 0 : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Write rights come back before any check, so a failing check still leaves a folder that can
    // be deleted when folder goes out of scope.
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // WEXITSTATUS means something only when the child exited normally rather than by a signal.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(folder.read("favsvrs.dat"), bytes);
    QVERIFY(!folder.exists("tempsvrs.dat"));
#endif
}

QTEST_MAIN(FaultsTest)
#include "tst_faults.moc"
