// SPDX-License-Identifier: GPL-3.0-or-later
#include "asplainuser.h"
#include "bracereader.h"
#include "listrows.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Declares ServerEntries as a metatype so QCOMPARE can compare and print lists of rows.
Q_DECLARE_METATYPE(ServerEntries)

namespace {

// kA and kB differ in address, port and name, so a swap or a lost row shows in every comparison.
const ServerEntry kA{"10.0.0.1", "27015", "Alpha"};
const ServerEntry kB{"10.0.0.2", "27016", "Bravo"};

// The message texts here are compared whole, so a change of wording in the program must be made
// here as well.
const QString kSave = QStringLiteral("Would you like to save changes?");
const QString kNoGame = QStringLiteral(
    "Can't find an HL executable. FirstRun will now be set to 1, so you can reconfigure at "
    "restart.");
const QString kCannotOpen =
    QStringLiteral("Looks as if somefings gorn wrong! Bugger. Check preferences and try again.");
const QString kRepair = QStringLiteral("It seems this program crashed previously, damaging your "
                                       "favsvrs.dat file. The file will now be repaired.");
const QString kNoRepair = QStringLiteral(
    "It seems this program crashed previously, damaging your favsvrs.dat file. You have chosen "
    "not to allow repair. The program will now close.");
// In the message, kAlreadyOpen is followed by a blank line and the folder's path.
const QString kAlreadyOpen = QStringLiteral(
    "The favourites in this folder are already open in another copy of The Tallowmere. Only one "
    "copy at a time can edit them, so this copy will now close.");

// A start of the program on the game folder of `other`.
void startOn(MainWindowFixture &start, const TestGameFolder &other) {
    // Points this start's HLPath setting at another fixture's folder, so two starts share one game
    // folder; the path is stored with native separators.
    start.folder.setSetting("HLPath", QDir::toNativeSeparators(other.path()));
    start.load();
}

// The second start ended with its one message, as the only thing it did.
void expectAlreadyOpen(const MainWindowFixture &start, const TestGameFolder &other) {
    QCOMPARE(start.dialogs->shown.size(), 1);
    const auto &box = start.dialogs->shown[0];
    QCOMPARE(box.icon, UserDialogs::Icon::Warning);
    QCOMPARE(box.title, QStringLiteral("Warning:"));
    QCOMPARE(box.buttons, QMessageBox::Ok);
    // The text is the fixed message, "\n\n", then the folder in native separators, so the player
    // sees which folder is taken.
    QCOMPARE(box.text, kAlreadyOpen + "\n\n" + QDir::toNativeSeparators(other.path()));
    QCOMPARE(start.programEnded, 1);
    QVERIFY(!start.window->isVisible());
    QCOMPARE(start.globals->favourites.isLoaded(), false);
    QCOMPARE(start.window->model()->entryCount(), 0);
    // Its window's size is not stored over the other copy's.
    QVERIFY(!start.folder.hasSetting("Height"));
}

} // namespace

class FavouritesCycleTest : public QObject {
    Q_OBJECT
private slots:
    void loadShowsTheFavouritesWithUndoAndRedoDisabled();
    void yesRebuildsTheFileAndRemovesTheScratchFiles();
    void noLeavesTheFileAsLoaded();
    void cancelKeepsTheWindowOpenAndStoresNothing();
    void aSaveQuestionNobodyAnsweredFailsTheTest();
    void anAllowedUnansweredQuestionIsCancelled();
    void exitMenuClosesExactlyAsTheCloseBoxDoes();
    void changedFolderOffersOnlyYesAndNo();
    void missingGameEndsTheRunAndAsksForAFirstRun();
    void refusedRepairEndsTheRunAndLeavesTheFile_data();
    void refusedRepairEndsTheRunAndLeavesTheFile();
    void allowedRepairAppendsTheBraceAndLoads();
    void repairedEmptyFileIsSavedAsAFileTheGameReads();
    void unreadableFileLeavesAnEmptyListThatIsNeverSaved();
    void failedSaveKeepsTheFileTheListAndTheWindow();
    void undoAndRedoSwapBetweenTheSnapshotAndTheList();
    void secondCopyOnTheFolderEndsAndTouchesNothing();
    void copyThatWasKilledDoesNotBlockTheNextStart();
    void folderWithoutRoomForALockStillLoadsAsBefore();
    void lockThatCannotBeJudgedIsNamedAndNothingIsTouched();
    void fileChangedWhileAQuestionIsOpenIsAskedAbout_data();
    void fileChangedWhileAQuestionIsOpenIsAskedAbout();
    void backupIsNotTakenFromAnEditedCopy();
    void scratchFilesLeftBehindAreNamed();
    void outsideChangeAsksToMergeReplaceOrGoBack_data();
    void outsideChangeAsksToMergeReplaceOrGoBack();
    void sameBytesWrittenAgainAreSavedWithoutAQuestion();
    void vanishedOrUnreadableFileIsLeftAlone_data();
    void vanishedOrUnreadableFileIsLeftAlone();
    void fileDamagedMeanwhileIsNeverMerged_data();
    void fileDamagedMeanwhileIsNeverMerged();

private:
    // favsWith wraps blocks in the file's braces, each followed by CRLF, and adds no line ends of
    // its own: favsWith("x") is "{\r\nx}\r\n".
    static QByteArray favsWith(const QByteArray &middle) { return "{\r\n" + middle + "}\r\n"; }
};

void FavouritesCycleTest::loadShowsTheFavouritesWithUndoAndRedoDisabled() {
    MainWindowFixture f;
    const QByteArray other = TestGameFolder::otherBlock("9.9.9.9");
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA) + other +
                                           TestGameFolder::favouriteBlock(kB, "1.1.0.8")));
    f.load();
    // Only favourite blocks become rows; the other-server block between them is kept aside.
    QCOMPARE(f.rows(), (ServerEntries{kA, kB}));
    QCOMPARE(f.globals->favourites.isLoaded(), true);
    QCOMPARE(f.globals->favourites.saveVersion(), QStringLiteral("1.1.0.8"));
    QCOMPARE(f.window->favs()->model()->rowCount(), 2);
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->redoafier()->isEnabled());
    // tempsvrs.dat holds the opening brace and the other-server block with no closing brace; the
    // favourites live only in the list.
    QCOMPARE(f.folder.read("tempsvrs.dat"), "{\r\n" + other);
    // undofile.fud begins with the "*Undo buffer" header, an opening brace and a snapshot of the
    // list, whose first line is kA's address.
    QVERIFY(f.folder.read("undofile.fud").startsWith("*Undo buffer\r\n{\r\n10.0.0.1\r\n"));
    QVERIFY(f.dialogs->shown.isEmpty());
}

void FavouritesCycleTest::yesRebuildsTheFileAndRemovesTheScratchFiles() {
    MainWindowFixture f;
    const QByteArray other = TestGameFolder::otherBlock("9.9.9.9");
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA) + other);
    f.folder.write("favsvrs.dat", original);
    // A backup from an earlier save exists; the save replaces it with the file as loaded.
    f.folder.write("favsvrs.bak", "from an earlier save");
    f.load();
    appendEntry(*f.window->model(), kB);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    // The file that was replaced is kept, once, beside it.
    QCOMPARE(f.folder.read("favsvrs.bak"), original);

    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(f.dialogs->shown[0].text, kSave);
    QCOMPARE(f.dialogs->shown[0].title, QStringLiteral("I propose the following question:"));
    QCOMPARE(f.dialogs->shown[0].icon, UserDialogs::Icon::Question);
    QCOMPARE(f.dialogs->shown[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The rebuilt file puts the other servers first and then the list in order, which is why other
    // now comes before kA.
    QCOMPARE(f.folder.read("favsvrs.dat"), favsWith(other + TestGameFolder::favouriteBlock(kA) +
                                                    TestGameFolder::favouriteBlock(kB)));
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QVERIFY(!f.folder.exists("undofile.fud"));
    // The window's size and state are written only when a close goes through; the Cancel test
    // checks that none of them appear.
    QCOMPARE(f.folder.setting("Height"), QStringLiteral("6000"));
    QCOMPARE(f.folder.setting("Width"), QStringLiteral("9120"));
    QCOMPARE(f.folder.setting("WindowState"), QStringLiteral("0"));
}

void FavouritesCycleTest::noLeavesTheFileAsLoaded() {
    MainWindowFixture f;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    f.folder.write("favsvrs.dat", original);
    f.load();
    // Clearing the list makes it differ from the file; No then writes nothing, and the loaded
    // bytes stay on disk.
    f.window->model()->clearEntries();
    f.dialogs->answers.enqueue(QMessageBox::No);
    QVERIFY(f.window->close());
    QCOMPARE(f.folder.read("favsvrs.dat"), original);
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QVERIFY(!f.folder.exists("undofile.fud"));
    // Even without a save, the close stores the window settings and removes both scratch files.
    QVERIFY(f.folder.hasSetting("Height"));
}

void FavouritesCycleTest::cancelKeepsTheWindowOpenAndStoresNothing() {
    MainWindowFixture f;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    f.folder.write("favsvrs.dat", original);
    f.load();
    appendEntry(*f.window->model(), kB);
    f.dialogs->answers.enqueue(QMessageBox::Cancel);
    // Cancel makes close() return false and keeps everything: no backup, both scratch files, no
    // window settings.
    QVERIFY(!f.window->close());
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.folder.read("favsvrs.dat"), original);
    QVERIFY(!f.folder.exists("favsvrs.bak"));
    QVERIFY(f.folder.exists("tempsvrs.dat"));
    QVERIFY(f.folder.exists("undofile.fud"));
    QVERIFY(!f.folder.hasSetting("Height"));
    QVERIFY(!f.folder.hasSetting("WindowState"));
    // Closing later asks again.
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    // The same save question is asked on both closes.
    QCOMPARE(f.dialogs->texts(), (QStringList{kSave, kSave}));
}

void FavouritesCycleTest::exitMenuClosesExactlyAsTheCloseBoxDoes() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA)));
    f.load();
    // The Exit action goes through the same question, asked even though the list is unchanged
    // since load: Cancel keeps the window, No closes it.
    f.dialogs->answers.enqueue(QMessageBox::Cancel);
    f.control<QAction>("exitit")->trigger();
    QVERIFY(f.window->isVisible());
    f.dialogs->answers.enqueue(QMessageBox::No);
    f.control<QAction>("exitit")->trigger();
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.dialogs->texts(), (QStringList{kSave, kSave}));
}

void FavouritesCycleTest::changedFolderOffersOnlyYesAndNo() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA)));
    f.load();
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    // closeForNewFolder returns true after Yes, and its question offers no Cancel.
    QVERIFY(f.window->closeForNewFolder());
    QCOMPARE(f.dialogs->shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
}

void FavouritesCycleTest::missingGameEndsTheRunAndAsksForAFirstRun() {
    MainWindowFixture f;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    f.folder.write("favsvrs.dat", original);
    // Without hl.exe in the folder the executable check fails and the run ends before anything is
    // split.
    QVERIFY(QFile::remove(f.folder.file("hl.exe")));
    f.load();
    QCOMPARE(f.dialogs->texts(), QStringList{kNoGame});
    QCOMPARE(f.dialogs->shown[0].title, QStringLiteral("Warning:"));
    QCOMPARE(f.dialogs->shown[0].icon, UserDialogs::Icon::Warning);
    // FirstRun is set to 1, as the message says.
    QCOMPARE(f.folder.setting("FirstRun"), QStringLiteral("1"));
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.globals->favourites.isLoaded(), false);
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QCOMPARE(f.folder.read("favsvrs.dat"), original);
    // The closing logic still stored the window's size.
    QVERIFY(f.folder.hasSetting("Height"));

    // With the check turned off the same folder loads.
    MainWindowFixture g;
    g.folder.write("favsvrs.dat", original);
    QVERIFY(QFile::remove(g.folder.file("hl.exe")));
    // CheckforHLexe "0" turns off the executable check, so the same missing hl.exe no longer ends
    // the run.
    g.folder.setSetting("CheckforHLexe", "0");
    g.load();
    QCOMPARE(g.rows(), ServerEntries{kA});
}

void FavouritesCycleTest::refusedRepairEndsTheRunAndLeavesTheFile_data() {
    QTest::addColumn<QByteArray>("damaged");
    // "cut short" lacks the closing brace; "empty" has no bytes at all.
    QTest::newRow("cut short") << "{\r\n" + TestGameFolder::favouriteBlock(kA);
    QTest::newRow("empty") << QByteArray();
}

void FavouritesCycleTest::refusedRepairEndsTheRunAndLeavesTheFile() {
    QFETCH(QByteArray, damaged);
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", damaged);
    // Attemptrepair "0" refuses the repair, so the run ends and the damaged file stays byte for
    // byte.
    f.folder.setSetting("Attemptrepair", "0");
    f.load();
    QCOMPARE(f.dialogs->texts(), QStringList{kNoRepair});
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.folder.read("favsvrs.dat"), damaged);
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QCOMPARE(f.globals->favourites.isLoaded(), false);
}

void FavouritesCycleTest::allowedRepairAppendsTheBraceAndLoads() {
    MainWindowFixture f;
    const QByteArray damaged = "{\r\n" + TestGameFolder::favouriteBlock(kA);
    f.folder.write("favsvrs.dat", damaged);
    f.load();
    QCOMPARE(f.dialogs->texts(), QStringList{kRepair});
    // The repair appends "}\r\n" on disk before the list is built, so the file is complete even if
    // the program then ends without saving.
    QCOMPARE(f.folder.read("favsvrs.dat"), damaged + "}\r\n");
    QCOMPARE(f.rows(), ServerEntries{kA});
    // No keeps the repaired file.
    f.dialogs->answers.enqueue(QMessageBox::No);
    QVERIFY(f.window->close());
    QCOMPARE(f.folder.read("favsvrs.dat"), damaged + "}\r\n");
}

void FavouritesCycleTest::repairedEmptyFileIsSavedAsAFileTheGameReads() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", QByteArray());
    f.load();
    QCOMPARE(f.dialogs->texts(), QStringList{kRepair});
    // The repair only appends the closing brace, so an empty file becomes "}\r\n" with no opening
    // brace, and tempsvrs.dat is empty because there are no other servers.
    QCOMPARE(f.folder.read("favsvrs.dat"), QByteArray("}\r\n"));
    QCOMPARE(f.rows(), ServerEntries{});
    QCOMPARE(f.folder.read("tempsvrs.dat"), QByteArray());
    appendEntry(*f.window->model(), kA);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    // The game reads the file only when it begins with "{".
    QCOMPARE(f.folder.read("favsvrs.dat"), favsWith(TestGameFolder::favouriteBlock(kA)));
}

void FavouritesCycleTest::unreadableFileLeavesAnEmptyListThatIsNeverSaved() {
    MainWindowFixture f;
    // No favsvrs.dat at all; a folder by that name behaves the same.
    QVERIFY(QDir(f.folder.path()).mkdir("favsvrs.dat"));
    f.load();
    QCOMPARE(f.dialogs->shown.size(), 1);
    // The fixed first line, then which file and why.
    QVERIFY2(f.dialogs->shown[0].text.startsWith(kCannotOpen + "\n\n"),
             qPrintable(f.dialogs->shown[0].text));
    QVERIFY(
        f.dialogs->shown[0].text.contains(QDir::toNativeSeparators(f.folder.file("favsvrs.dat"))));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->model()->entryCount(), 0);
    QCOMPARE(f.globals->favourites.isLoaded(), false);
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QVERIFY(!f.folder.exists("undofile.fud"));
    // Nothing was loaded, so the close asks nothing and saves nothing, yet it still stores the
    // window state.
    QVERIFY(f.window->close());
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(f.folder.hasSetting("WindowState"));
}

void FavouritesCycleTest::failedSaveKeepsTheFileTheListAndTheWindow() {
    MainWindowFixture f;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    f.folder.write("favsvrs.dat", original);
    f.load();
    appendEntry(*f.window->model(), kB);
    // The read-only favsvrs.dat makes the save fail; the warning must name the file and say why.
    QFile::setPermissions(f.folder.file("favsvrs.dat"), QFileDevice::ReadOwner);

    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(!f.window->close());
    QCOMPARE(f.dialogs->shown.size(), 2);
    const auto &warning = f.dialogs->shown[1];
    QCOMPARE(warning.icon, UserDialogs::Icon::Warning);
    QVERIFY(warning.text.contains(QDir::toNativeSeparators(f.folder.file("favsvrs.dat"))));
    QVERIFY(warning.text.contains("read-only"));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.folder.read("favsvrs.dat"), original);
    // After the failure the list, both scratch files and the window are all kept, so the player
    // loses nothing.
    QCOMPARE(f.rows(), (ServerEntries{kA, kB}));
    QVERIFY(f.folder.exists("tempsvrs.dat"));
    QVERIFY(f.folder.exists("undofile.fud"));

    // Once the cause is mended, the same answer saves.
    QFile::setPermissions(f.folder.file("favsvrs.dat"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    QCOMPARE(f.folder.read("favsvrs.dat"),
             favsWith(TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kB)));
}

void FavouritesCycleTest::undoAndRedoSwapBetweenTheSnapshotAndTheList() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA) +
                                           TestGameFolder::favouriteBlock(kB)));
    f.load();
    const ServerEntries before{kA, kB};
    const ServerEntries after{kB};

    // Selects only row 0, kA, as a whole row, so the removal leaves kB.
    f.window->favs()->selectionModel()->select(
        f.window->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.window->removeSelected();
    QCOMPARE(f.rows(), after);
    QVERIFY(f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->redoafier()->isEnabled());

    // Undo appends a redo section to undofile.fud, so the file must grow.
    const qint64 sizeBefore = f.folder.read("undofile.fud").size();
    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), before);
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(f.window->redoafier()->isEnabled());
    const QByteArray once = f.folder.read("undofile.fud");
    QVERIFY(once.size() > sizeBefore);
    // One Undo gives exactly one "*Redo buffer" section.
    QCOMPARE(once.count("*Redo buffer"), 1);

    f.window->redoafier()->trigger();
    QCOMPARE(f.rows(), after);
    // Redo leaves undofile.fud byte for byte as it was after the Undo.
    QCOMPARE(f.folder.read("undofile.fud"), once);
    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), before);
    // The second Undo adds a second redo section rather than rewriting the first.
    QCOMPARE(f.folder.read("undofile.fud").count("*Redo buffer"), 2);
    f.window->redoafier()->trigger();
    QCOMPARE(f.rows(), after);

    // The shortcuts work while their item is enabled, and only then.
    f.window->activateWindow();
    // Key shortcuts reach the list only in an active window with the list focused.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.window->favs()->setFocus();
    QVERIFY(!f.window->redoafier()->isEnabled());
    // Ctrl+A acts as Redo here: pressed while Redo is disabled it leaves the rows as they are.
    QTest::keyClick(f.window->favs(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.rows(), after);
    QTest::keyClick(f.window->favs(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.rows(), before);
    // After one Undo, Undo is disabled again, so a second Ctrl+Z changes nothing.
    QTest::keyClick(f.window->favs(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.rows(), before);
    QTest::keyClick(f.window->favs(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.rows(), after);

    // A change after an Undo drops the redo sections.
    f.window->undoafier()->trigger();
    QVERIFY(f.window->redoafier()->isEnabled());
    // Ok answers the confirmation that clearing the list asks.
    f.dialogs->answers.enqueue(QMessageBox::Ok);
    f.window->clearList();
    QCOMPARE(f.rows(), ServerEntries{});
    QVERIFY(!f.window->redoafier()->isEnabled());
    QCOMPARE(f.folder.read("undofile.fud").count("*Redo buffer"), 0);
}

void FavouritesCycleTest::secondCopyOnTheFolderEndsAndTouchesNothing() {
    MainWindowFixture first;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    first.folder.write("favsvrs.dat", original);
    first.load();
    // prepundo must return true: the first copy stores a snapshot before its edit, so it has an
    // undo step to take later.
    QVERIFY(first.window->undoBuffer()->prepundo());
    appendEntry(*first.window->model(), kB);
    // The scratch and undo files are read now to prove the second start leaves them byte for byte.
    const QByteArray scratch = first.folder.read("tempsvrs.dat");
    const QByteArray undo = first.folder.read("undofile.fud");
    // Nothing of the folder is looked at, not even the game.
    QVERIFY(QFile::remove(first.folder.file("hl.exe")));

    MainWindowFixture second;
    startOn(second, first.folder);
    expectAlreadyOpen(second, first.folder);
    // A failed QCOMPARE inside a helper returns only from the helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(first.folder.read("favsvrs.dat"), original);
    QCOMPARE(first.folder.read("tempsvrs.dat"), scratch);
    QCOMPARE(first.folder.read("undofile.fud"), undo);
    // The second start leaves FirstRun at "0" even with hl.exe gone, because it never checks the
    // game.
    QCOMPARE(second.folder.setting("FirstRun"), QStringLiteral("0"));

    // The first copy carries on: its Undo still finds its own list, and Yes
    // saves as ever.
    first.window->undoafier()->trigger();
    QCOMPARE(first.rows(), ServerEntries{kA});
    // Redo brings kB back before the save, so the file holds both favourites.
    first.window->redoafier()->trigger();
    first.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(first.window->close());
    QCOMPARE(first.folder.read("favsvrs.dat"),
             favsWith(TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kB)));
    QVERIFY(!first.folder.exists("tempsvrs.dat"));
    QVERIFY(!first.folder.exists("undofile.fud"));

    // Closed, it leaves the folder to the next start.
    QVERIFY(!first.folder.exists("tallowmere.lock"));
    // hl.exe was removed above; putting it back lets the third start pass the executable check.
    first.folder.write("hl.exe", QByteArray());
    MainWindowFixture third;
    startOn(third, first.folder);
    QVERIFY(third.dialogs->shown.isEmpty());
    QCOMPARE(third.rows(), (ServerEntries{kA, kB}));
    QCOMPARE(third.globals->favourites.isLoaded(), true);
}

void FavouritesCycleTest::copyThatWasKilledDoesNotBlockTheNextStart() {
    TestGameFolder game;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    game.write("favsvrs.dat", original);
    // Another copy, in a process of its own, has the folder open.
    QProcess copy;
    // TALLOWMERE_LOCKCHILD is a helper program given the lock's path; the test waits for its line
    // "taken" before starting the second copy.
    copy.start(QStringLiteral(TALLOWMERE_LOCKCHILD), {game.file("tallowmere.lock")});
    QVERIFY(copy.waitForStarted());
    // Waits until a whole line has arrived, up to 30 seconds for each chunk of output.
    while (!copy.canReadLine())
        QVERIFY(copy.waitForReadyRead(30000));
    QCOMPARE(copy.readLine(), QByteArray("taken\n"));

    MainWindowFixture second;
    startOn(second, game);
    expectAlreadyOpen(second, game);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!game.exists("tempsvrs.dat"));
    QVERIFY(!game.exists("undofile.fud"));
    QCOMPARE(game.read("favsvrs.dat"), original);

    // Killed, it leaves its lock behind; the next start takes it over.
    copy.kill();
    QVERIFY(copy.waitForFinished());
    // The lock file stays on disk after the kill, so the next start cannot take the file's
    // presence alone to mean another copy is running.
    QVERIFY(game.exists("tallowmere.lock"));
    MainWindowFixture third;
    startOn(third, game);
    QVERIFY(third.dialogs->shown.isEmpty());
    QCOMPARE(third.rows(), ServerEntries{kA});
    QCOMPARE(third.programEnded, 0);
    third.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(third.window->close());
    // The list was unchanged, so Yes writes the same bytes, and the close removes the lock.
    QCOMPARE(game.read("favsvrs.dat"), original);
    QVERIFY(!game.exists("tallowmere.lock"));
}

void FavouritesCycleTest::folderWithoutRoomForALockStillLoadsAsBefore() {
    MainWindowFixture f;
    // HLPath points at a "gone" folder that is never made, so neither the lock nor favsvrs.dat can
    // be made there; CheckforHLexe "0" skips the check that would end the run first.
    const QString gone = QDir(f.folder.path()).filePath("gone");
    f.folder.setSetting("HLPath", QDir::toNativeSeparators(gone));
    f.folder.setSetting("CheckforHLexe", "0");
    f.load();
    // The loader's own message says what is wrong, not the lock's.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY2(f.dialogs->shown[0].text.startsWith(kCannotOpen),
             qPrintable(f.dialogs->shown[0].text));
    QVERIFY(f.window->isVisible());
    // A failed load leaves the window open and does not end the program.
    QCOMPARE(f.programEnded, 0);
}

void FavouritesCycleTest::lockThatCannotBeJudgedIsNamedAndNothingIsTouched() {
    TestGameFolder game;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    game.write("favsvrs.dat", original);
    // A folder in the lock's place cannot be judged as held or stale.
    QVERIFY(QDir(game.path()).mkdir("tallowmere.lock"));

    MainWindowFixture second;
    startOn(second, game);
    QCOMPARE(second.dialogs->shown.size(), 1);
    const QString text = second.dialogs->shown[0].text;
    // It cannot know that another copy runs, so it does not say so; it says
    // which file is in the way, where, and what the player can do.
    QVERIFY2(!text.contains("already open"), qPrintable(text));
    QVERIFY2(text.contains("tallowmere.lock") && text.contains("folder, not a file") &&
                 text.contains("delete tallowmere.lock") &&
                 text.endsWith(QDir::toNativeSeparators(game.path())),
             qPrintable(text));
    // The run still ends, and nothing is loaded or written.
    QCOMPARE(second.programEnded, 1);
    QCOMPARE(second.globals->favourites.isLoaded(), false);
    QCOMPARE(game.read("favsvrs.dat"), original);
    QVERIFY(!game.exists("tempsvrs.dat"));
    QVERIFY(!game.exists("undofile.fud"));
    // The folder in the lock's place is left as it is, for the player to delete.
    QVERIFY(QFileInfo(game.file("tallowmere.lock")).isDir());
}

void FavouritesCycleTest::fileChangedWhileAQuestionIsOpenIsAskedAbout_data() {
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("saved");
    // What the game writes before close and then while each question is
    // open: "cut" is its whole file cut short inside a block, "whole" and
    // "whole2" its whole files, "loaded" the file as it was loaded.
    QTest::newRow("whole after damaged")
        << QByteArrayList{"cut", "whole"} << QStringList{"damaged", "changed"} << "merged whole";
    // The whole file is there before the close, so the second box says changed; while it is open
    // the file is cut, so the third says damaged, and its Yes saves the list over the file as
    // loaded.
    QTest::newRow("cut after whole")
        << QByteArrayList{"whole", "cut"} << QStringList{"changed", "damaged"} << "as loaded";
    // A second whole file arrives while the changed question is open, so changed is asked again,
    // and only whole2 is merged.
    QTest::newRow("changed again after changed")
        << QByteArrayList{"whole", "whole2"} << QStringList{"changed", "changed"}
        << "merged whole2";
}

// The game can finish or begin a write while the player reads a question at
// close. The answer is only for the file it was asked about: the file is
// checked again, and when it is no longer that file the question is asked
// again for what it is now. Nothing is merged from, or kept as the backup,
// but the file just checked.
void FavouritesCycleTest::fileChangedWhileAQuestionIsOpenIsAskedAbout() {
    QFETCH(QByteArrayList, files);
    QFETCH(QStringList, asked);
    QFETCH(QString, saved);
    const ServerEntry kC{"10.0.0.3", "27017", "Charlie"};
    const ServerEntry kD{"10.0.0.4", "27018", "Delta"};
    const QByteArray other9 = TestGameFolder::otherBlock("9.9.9.9");
    const QByteArray other8 = TestGameFolder::otherBlock("8.8.8.8");
    const QByteArray other7 = TestGameFolder::otherBlock("7.7.7.7");
    MainWindowFixture f;
    const QByteArray loaded = favsWith(other9 + TestGameFolder::favouriteBlock(kA));
    f.folder.write("favsvrs.dat", loaded);
    f.load();
    appendEntry(*f.window->model(), kB);

    const QByteArray whole = favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                                      TestGameFolder::favouriteBlock(kC));
    const QByteArray whole2 = favsWith(other9 + other7 + TestGameFolder::favouriteBlock(kA) +
                                       TestGameFolder::favouriteBlock(kD));
    // cut is the first 700 bytes of whole, so it starts like whole and lacks its end.
    const QByteArray cut = whole.left(700);
    const QHash<QByteArray, QByteArray> bytes{{"cut", cut}, {"whole", whole}, {"whole2", whole2}};
    f.folder.write("favsvrs.dat", bytes[files[0]]);
    // files[0] is already on disk, so the hook starts writing at index 1.
    int written = 1;
    // The hook runs as each box is shown, before its queued answer is taken, so a write lands
    // while that question is open.
    f.dialogs->onMessage = [&](const ScriptedDialogs::Shown &) {
        // The save question is the first; each question after it sees the
        // game write the next file while it is open.
        if (f.dialogs->shown.size() >= 2 && written < files.size())
            f.folder.write("favsvrs.dat", bytes[files[written++]]);
    };
    // One Yes for the save question and one for each expected follow-up, so every question has an
    // answer.
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    for (int i = 0; i < asked.size(); ++i)
        f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());

    QStringList seen;
    // Index 0 is the save question; a text that matches neither phrase is kept whole, so a failed
    // comparison prints it.
    for (qsizetype i = 1; i < f.dialogs->shown.size(); ++i) {
        const QString &text = f.dialogs->shown[i].text;
        seen.append(text.contains("has been changed by another program") ? "changed"
                    : text.contains("is damaged")                        ? "damaged"
                                                                         : text);
        // Asked again, the question says why.
        QCOMPARE(text.startsWith("favsvrs.dat changed again"), i > 1);
    }
    QCOMPARE(seen, asked);

    const QByteArray last = bytes[files.last()];
    if (saved == "as loaded") {
        QCOMPARE(f.folder.read("favsvrs.dat"),
                 favsWith(other9 + TestGameFolder::favouriteBlock(kA) +
                          TestGameFolder::favouriteBlock(kB)));
        // The cut file is not the backup: the file as loaded is.
        QCOMPARE(f.folder.read("favsvrs.bak"), loaded);
    } else {
        // The merge keeps other9, adds the game's new other server, writes the list kA and kB and
        // then the game's new favourite.
        const QByteArray added = saved == "merged whole" ? other8 : other7;
        const ServerEntry favourite = saved == "merged whole" ? kC : kD;
        QCOMPARE(f.folder.read("favsvrs.dat"),
                 favsWith(other9 + added + TestGameFolder::favouriteBlock(kA) +
                          TestGameFolder::favouriteBlock(kB) +
                          TestGameFolder::favouriteBlock(favourite)));
        // The backup is the last file checked, the one the merge was made from.
        QCOMPARE(f.folder.read("favsvrs.bak"), last);
    }
    // When the save goes through, every scratch file is removed, including loadedsvrs.dat.
    for (const char *scratch : {"tempsvrs.dat", "loadedsvrs.dat", "undofile.fud"})
        QVERIFY2(!f.folder.exists(scratch), scratch);
}

// favsvrs.bak after a damaged file is the copy made at load. When another
// program edited that copy, it is not the file as loaded: the old backup is
// kept, the list is saved, and the player is told.
void FavouritesCycleTest::backupIsNotTakenFromAnEditedCopy() {
    MainWindowFixture f;
    const QByteArray loaded = favsWith(TestGameFolder::favouriteBlock(kA));
    f.folder.write("favsvrs.dat", loaded);
    f.folder.write("favsvrs.bak", "an older backup\r\n");
    f.load();
    // loadedsvrs.dat is overwritten and favsvrs.dat cut to 100 bytes, so the close finds a damaged
    // file whose copy as loaded no longer matches.
    f.folder.write("loadedsvrs.dat", "edited by another program\r\n");
    f.folder.write("favsvrs.dat", loaded.left(100));

    // One Yes for the save question and one for the damaged-file question; the third box reports
    // that the backup was kept.
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    QCOMPARE(f.folder.read("favsvrs.bak"), QByteArray("an older backup\r\n"));
    // The list was unchanged and the file had no other servers, so the save writes the loaded
    // bytes again.
    QCOMPARE(f.folder.read("favsvrs.dat"), loaded);
    QCOMPARE(f.dialogs->shown.size(), 3);
    QVERIFY2(f.dialogs->shown[2].text.contains("favsvrs.bak was left as it was"),
             qPrintable(f.dialogs->shown[2].text));
}

// A scratch file that cannot be removed at close (here a folder has taken
// its name) is named, so the player knows what is left in the game folder;
// the others go as usual.
void FavouritesCycleTest::scratchFilesLeftBehindAreNamed() {
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA)));
    f.load();
    QVERIFY(QFile::remove(f.folder.file("undofile.fud")));
    // A folder with something inside stands where undofile.fud was, so it cannot be removed.
    QVERIFY(QDir(f.folder.path()).mkpath("undofile.fud/inside"));
    f.dialogs->answers.enqueue(QMessageBox::No);
    QVERIFY(f.window->close());
    // No saves nothing; the one box after the question names undofile.fud and not the scratch file
    // that was removed.
    QCOMPARE(f.dialogs->shown.size(), 2);
    const QString said = f.dialogs->shown[1].text;
    QVERIFY2(said.contains(QDir::toNativeSeparators(f.folder.file("undofile.fud"))),
             qPrintable(said));
    QVERIFY2(!said.contains("tempsvrs.dat"), qPrintable(said));
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QVERIFY(!f.folder.exists("loadedsvrs.dat"));
}

void FavouritesCycleTest::outsideChangeAsksToMergeReplaceOrGoBack_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // Yes merges the game's file, No replaces it with the list, Cancel returns to the window.
    QTest::newRow("merge") << QMessageBox::Yes;
    QTest::newRow("replace") << QMessageBox::No;
    QTest::newRow("back to the window") << QMessageBox::Cancel;
}

void FavouritesCycleTest::outsideChangeAsksToMergeReplaceOrGoBack() {
    QFETCH(QMessageBox::StandardButton, answer);
    const ServerEntry kC{"10.0.0.3", "27017", "Charlie"};
    const QByteArray other9 = TestGameFolder::otherBlock("9.9.9.9");
    const QByteArray other8 = TestGameFolder::otherBlock("8.8.8.8");
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", favsWith(other9 + TestGameFolder::favouriteBlock(kA)));
    f.load();
    appendEntry(*f.window->model(), kB);
    // The game, closing, writes its own list: one more server and one more
    // favourite.
    const QByteArray byTheGame = favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                                          TestGameFolder::favouriteBlock(kC));
    // The file now differs from the file as loaded, so after the save question comes the
    // outside-change question.
    f.folder.write("favsvrs.dat", byTheGame);

    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.dialogs->answers.enqueue(answer);
    // close() goes through unless the answer is Cancel.
    QCOMPARE(f.window->close(), answer != QMessageBox::Cancel);
    QCOMPARE(f.dialogs->shown.size(), 2);
    const ScriptedDialogs::Shown question = f.dialogs->shown[1];
    QCOMPARE(question.icon, UserDialogs::Icon::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY2(question.text.contains(QDir::toNativeSeparators(f.folder.file("favsvrs.dat"))),
             qPrintable(question.text));

    if (answer == QMessageBox::Cancel) {
        // Nothing written; the list and the scratch files wait for the next
        // close, which asks again.
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.folder.read("favsvrs.dat"), byTheGame);
        QVERIFY(!f.folder.exists("favsvrs.bak"));
        QVERIFY(f.folder.exists("tempsvrs.dat"));
        QVERIFY(f.folder.exists("undofile.fud"));
        QVERIFY(!f.folder.hasSetting("Height"));
        QCOMPARE(f.rows(), (ServerEntries{kA, kB}));
        f.dialogs->answers.enqueue(QMessageBox::Yes);
        f.dialogs->answers.enqueue(QMessageBox::Yes);
        QVERIFY(f.window->close());
        // The second close shows two more boxes, and its outside-change question has the same text
        // as the first.
        QCOMPARE(f.dialogs->shown.size(), 4);
        QCOMPARE(f.dialogs->shown[3].text, question.text);
    }
    // merged keeps the game's other servers, writes the list kA and kB, then the game's new
    // favourite kC; replaced drops every change the game made.
    const QByteArray merged =
        favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                 TestGameFolder::favouriteBlock(kB) + TestGameFolder::favouriteBlock(kC));
    const QByteArray replaced =
        favsWith(other9 + TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kB));
    QCOMPARE(f.folder.read("favsvrs.dat"), answer == QMessageBox::No ? replaced : merged);
    // Whichever way the file was written, its backup is the game's file.
    QCOMPARE(f.folder.read("favsvrs.bak"), byTheGame);
    QVERIFY(!f.folder.exists("tempsvrs.dat"));
    QVERIFY(!f.folder.exists("undofile.fud"));
    // Every box had a queued answer, so none fell back to the unscripted path.
    QCOMPARE(f.dialogs->unscripted, 0);
}

// The scripted dialogs stand in for the user: a question the test did not
// answer must not pass as if the user had chosen the safest button.
void FavouritesCycleTest::aSaveQuestionNobodyAnsweredFailsTheTest() {
    MainWindowFixture f;
    f.loadFavourites({kA});
    // Marks the failure that the unanswered question is expected to cause as expected, and
    // Continue lets the test go on to count the unscripted box.
    QEXPECT_FAIL("", "the save question was left to the fixture", Continue);
    QVERIFY(!f.window->close());
    QCOMPARE(f.dialogs->unscripted, 1);
}

void FavouritesCycleTest::anAllowedUnansweredQuestionIsCancelled() {
    MainWindowFixture f;
    f.loadFavourites({kA});
    const QByteArray loaded = f.folder.read("favsvrs.dat");
    // allowUnscripted lets an unanswered question pass without a failure; the question is then
    // cancelled, so the close fails and nothing is saved.
    f.dialogs->allowUnscripted();
    QVERIFY(!f.window->close());
    QCOMPARE(f.dialogs->unscripted, 1);
    QCOMPARE(f.dialogs->texts(), QStringList{QStringLiteral("Would you like to save changes?")});
    QCOMPARE(f.folder.read("favsvrs.dat"), loaded);
    QVERIFY(f.folder.exists("tempsvrs.dat"));
}

void FavouritesCycleTest::sameBytesWrittenAgainAreSavedWithoutAQuestion() {
    MainWindowFixture f;
    const QByteArray original = favsWith(TestGameFolder::favouriteBlock(kA));
    f.folder.write("favsvrs.dat", original);
    f.load();
    appendEntry(*f.window->model(), kB);
    // The file is removed and written again with the same bytes; with the content unchanged, only
    // the save question is shown.
    QVERIFY(QFile::remove(f.folder.file("favsvrs.dat")));
    f.folder.write("favsvrs.dat", original);
    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.window->close());
    QCOMPARE(f.dialogs->texts(), QStringList{kSave});
    QCOMPARE(f.folder.read("favsvrs.dat"),
             favsWith(TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kB)));
    QCOMPARE(f.folder.read("favsvrs.bak"), original);
}

void FavouritesCycleTest::vanishedOrUnreadableFileIsLeftAlone_data() {
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::newRow("vanished") << false;
    QTest::newRow("unreadable") << true;
}

void FavouritesCycleTest::vanishedOrUnreadableFileIsLeftAlone() {
    QFETCH(bool, folderInItsPlace);
    MainWindowFixture f;
    f.folder.write("favsvrs.dat", favsWith(TestGameFolder::favouriteBlock(kA)));
    f.load();
    appendEntry(*f.window->model(), kB);
    QVERIFY(QFile::remove(f.folder.file("favsvrs.dat")));
    if (folderInItsPlace)
        QVERIFY(QDir(f.folder.path()).mkdir("favsvrs.dat"));

    f.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(!f.window->close());
    QCOMPARE(f.dialogs->shown.size(), 2);
    const auto &warning = f.dialogs->shown[1];
    QCOMPARE(warning.icon, UserDialogs::Icon::Warning);
    // Only Ok is offered: with no file to judge, nothing is merged or replaced.
    QCOMPARE(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(warning.text.contains(QDir::toNativeSeparators(f.folder.file("favsvrs.dat"))),
             qPrintable(warning.text));
    QVERIFY(f.window->isVisible());
    QCOMPARE(QFileInfo(f.folder.file("favsvrs.dat")).isDir(), folderInItsPlace);
    QCOMPARE(QFileInfo::exists(f.folder.file("favsvrs.dat")), folderInItsPlace);
    // No backup is made and the scratch file stays for a later close.
    QVERIFY(!f.folder.exists("favsvrs.bak"));
    QVERIFY(f.folder.exists("tempsvrs.dat"));
    QCOMPARE(f.rows(), (ServerEntries{kA, kB}));

    // No still ends the program.
    f.dialogs->answers.enqueue(QMessageBox::No);
    QVERIFY(f.window->close());
}

namespace {

// Emptied and the two cuts leave bytes that can be read but are damaged; a folder or an unreadable
// file leaves nothing to read.
enum class Damage { Emptied, CutInsideAValue, CutAtALineEnd, AFolder, Unreadable };

} // namespace

Q_DECLARE_METATYPE(Damage)

void FavouritesCycleTest::fileDamagedMeanwhileIsNeverMerged_data() {
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    // What the question offers first is what Enter chooses.
    QTest::newRow("emptied, default answer") << Damage::Emptied << QMessageBox::Yes;
    QTest::newRow("emptied, back to the window") << Damage::Emptied << QMessageBox::Cancel;
    QTest::newRow("cut inside a value, default answer")
        << Damage::CutInsideAValue << QMessageBox::Yes;
    QTest::newRow("cut inside a value, back to the window")
        << Damage::CutInsideAValue << QMessageBox::Cancel;
    QTest::newRow("cut at a line end, default answer") << Damage::CutAtALineEnd << QMessageBox::Yes;
    QTest::newRow("cut at a line end, back to the window")
        << Damage::CutAtALineEnd << QMessageBox::Cancel;
    // Nothing can be judged, so nothing is written: the only answer is OK.
    QTest::newRow("replaced by a folder") << Damage::AFolder << QMessageBox::Ok;
    QTest::newRow("unreadable") << Damage::Unreadable << QMessageBox::Ok;
}

// The game killed while it writes favsvrs.dat, or anything else that leaves
// it empty or cut short between the load and the save.
void FavouritesCycleTest::fileDamagedMeanwhileIsNeverMerged() {
    QFETCH(Damage, damage);
    QFETCH(QMessageBox::StandardButton, answer);
#ifdef Q_OS_LINUX
    // player lives for the whole test on Linux, so the Unreadable case runs under AsPlainUser and
    // the mode bits take effect.
    const AsPlainUser player;
#endif
    const ServerEntry kC{"10.0.0.3", "27017", "Charlie"};
    const QByteArray other9 = TestGameFolder::otherBlock("9.9.9.9");
    MainWindowFixture f;
    const QByteArray loaded =
        favsWith(other9 + TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kB));
    f.folder.write("favsvrs.dat", loaded);
    f.load();
    QCOMPARE(f.rows(), (ServerEntries{kA, kB}));
    appendEntry(*f.window->model(), kC);

    // What the game was writing: one more server and one more favourite.
    const QByteArray byTheGame =
        favsWith(other9 + TestGameFolder::otherBlock("8.8.8.8") +
                 TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kB) +
                 TestGameFolder::favouriteBlock({"10.0.0.4", "27018", "Delta"}));
    const QString favs = f.folder.file("favsvrs.dat");
    // outside stays empty for Emptied, so writing it empties the file.
    QByteArray outside;
#ifdef Q_OS_WIN
    HANDLE held = INVALID_HANDLE_VALUE;
    // The guard closes the handle on every way out of the test, including an early return from a
    // failed check.
    const auto letGo = qScopeGuard([&held] {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    });
#endif
    switch (damage) {
    case Damage::Emptied:
        break;
    case Damage::CutInsideAValue:
        // 13 is the length of "\"svping\" \"0.0", so the cut ends inside the last svping value,
        // just after "0.0".
        outside = byTheGame.left(byTheGame.lastIndexOf("\"svping\" \"0.0") + 13);
        QVERIFY(outside.endsWith("\"svping\" \"0.0"));
        break;
    case Damage::CutAtALineEnd:
        // The cut ends just before the tab-indented last svping line, so the file ends at a CRLF.
        outside = byTheGame.left(byTheGame.lastIndexOf("\t\t\"svping\""));
        QVERIFY(outside.endsWith("\r\n"));
        break;
    case Damage::AFolder:
        QVERIFY(QFile::remove(favs));
        QVERIFY(QDir(f.folder.path()).mkdir("favsvrs.dat"));
        break;
    case Damage::Unreadable:
        f.folder.write("favsvrs.dat", byTheGame);
#ifdef Q_OS_WIN
        // No mode bits make a file unreadable on Windows: a program that
        // holds it open without sharing does.
        held = CreateFileW(QDir::toNativeSeparators(favs).toStdWString().c_str(), GENERIC_READ, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
#else
        // Only the owner's write bit is left, so the file cannot be read.
        QVERIFY(QFile::setPermissions(favs, QFileDevice::WriteOwner));
#endif
        break;
    }
    // Only the first three cases leave bytes to judge; those bytes are written over the file.
    const bool damaged = damage != Damage::AFolder && damage != Damage::Unreadable;
    if (damaged)
        f.folder.write("favsvrs.dat", outside);

    f.dialogs->answers.enqueue(QMessageBox::Yes);
    f.dialogs->answers.enqueue(answer);
    // Only a damaged file answered Yes is saved; a folder or an unreadable file always returns to
    // the window.
    const bool saved = damaged && answer == QMessageBox::Yes;
    QCOMPARE(f.window->close(), saved);
    QCOMPARE(f.dialogs->shown.size(), 2);
    const ScriptedDialogs::Shown box = f.dialogs->shown[1];
    QCOMPARE(box.icon, UserDialogs::Icon::Warning);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(favs)), qPrintable(box.text));
    if (damaged) {
        // A damaged file offers Yes or Cancel and no No, since there is nothing in it to merge.
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        const char *what =
            damage == Damage::Emptied ? "favsvrs.dat is now empty" : "favsvrs.dat is damaged";
        QVERIFY2(box.text.startsWith(what), qPrintable(box.text));
    } else {
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    if (saved) {
        // The servers as loaded, the list after them; the file as it was
        // loaded is the backup, and the game reads every server.
        QCOMPARE(f.folder.read("favsvrs.dat"),
                 favsWith(other9 + TestGameFolder::favouriteBlock(kA) +
                          TestGameFolder::favouriteBlock(kB) + TestGameFolder::favouriteBlock(kC)));
        QCOMPARE(f.folder.read("favsvrs.bak"), loaded);
        // BraceReader reads the saved file as the game would; opened and closed mean that both
        // braces were found.
        const BraceReader::Reading game = BraceReader::read(f.folder.read("favsvrs.dat"));
        QVERIFY(game.opened && game.closed);
        QByteArrayList names;
        for (const BraceReader::Server &server : game.servers)
            names.append(server.name);
        // The other-server block reads as "Other", followed by the three favourites in list order.
        QCOMPARE(names, (QByteArrayList{"Other", "Alpha", "Bravo", "Charlie"}));
        for (const char *scratch : {"tempsvrs.dat", "loadedsvrs.dat", "undofile.fud"})
            QVERIFY2(!f.folder.exists(scratch), scratch);
        return;
    }
    // Back in the window: nothing written, and everything the file held at
    // load is still there, in the list, tempsvrs.dat and the copy as loaded.
    QVERIFY(f.window->isVisible());
    QVERIFY(!f.folder.exists("favsvrs.bak"));
    if (damaged)
        QCOMPARE(f.folder.read("favsvrs.dat"), outside);
    QCOMPARE(f.rows(), (ServerEntries{kA, kB, kC}));
    // tempsvrs.dat still holds only other9 from the load, not the game's new server.
    QCOMPARE(f.folder.read("tempsvrs.dat"), "{\r\n" + other9);
    // loadedsvrs.dat still holds the file as loaded, so a later save can take its backup from it.
    QCOMPARE(f.folder.read("loadedsvrs.dat"), loaded);

    // A second close asks the same again; No leaves every file as it is.
    f.dialogs->answers.enqueue(QMessageBox::No);
    // No closes the window and writes nothing; a damaged file keeps its damaged bytes.
    QVERIFY(f.window->close());
    if (damaged)
        QCOMPARE(f.folder.read("favsvrs.dat"), outside);
}

QTEST_MAIN(FavouritesCycleTest)
#include "tst_favouritescycle.moc"
