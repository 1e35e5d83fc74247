// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/finder.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Drives the main window's server finder from start to end. Text goes into the paste box, the
// finder button or Enter starts a run, and each test then checks the favourites rows, the progress
// window and bar, the undo and redo actions, the undo buffer file in the test game folder, and the
// dialogs the scripted fake recorded. Every test builds its own MainWindowFixture and loads
// favourites before running the finder, so undo file snapshots taken after loading isolate what
// the run itself writes. The metatype declaration lets ServerEntries lists travel through QTest
// data columns.
Q_DECLARE_METATYPE(ServerEntries)

namespace {

// Label that rows added by a run are expected to carry, which tells them apart from the "Old" rows
// a test loads beforehand.
const QString kAdded = QStringLiteral("Added by The Tallowmere");
// Warning text for input over the length limit; it also appears as the second dialog when the undo
// buffer cannot be written.
const QString kTooMuch = QStringLiteral("Too much text! Probably...");
// Text the paste box is left holding after a failed run, in place of what the user pasted.
const QString kWentWrong = QStringLiteral("Somefink went wrong....");
// Undo buffer file in the test game folder; tests compare its bytes before and after a run to tell
// whether the run wrote it.
const QString kUndoFile = QStringLiteral("undofile.fud");

ServerEntry old(const QString &address, const QString &port) {
    return {address, port, QStringLiteral("Old")};
}

ServerEntry added(const QString &address, const QString &port) {
    return {address, port, kAdded};
}

// Waiting for the run to end makes every check after this call see the finished state; qFatal
// stops the whole binary rather than let a stuck run hang the suite.
void runFinder(MainWindowFixture &f, const QString &text) {
    f.window->tbox()->setPlainText(text);
    f.control<QPushButton>("finderer")->click();
    if (!f.waitForTheFinder())
        qFatal("a finder run did not end");
}

// Turns the undo buffer into something that cannot be written.
void breakUndoBuffer(const TestGameFolder &folder) {
    // The file is removed first so that mkdir can create a directory of the same name, and any
    // later write of the buffer as a file then fails.
    QFile::remove(folder.file(kUndoFile));
    QDir(folder.path()).mkdir(kUndoFile);
}

} // namespace

// Each slot makes a local fixture, so no window, folder or dialog state carries over from one test
// to the next.
class FinderTest : public QObject {
    Q_OBJECT
private slots:
    void workedRuns_data();
    void workedRuns();
    void oneUndoTakesBackOnlyTheLastRowOfTheLatestRun();
    void progressWindowDuringARun();
    void emptyPasteBoxShowsNothing();
    void enterInThePasteBox_data();
    void enterInThePasteBox();
    void textOverTheLimitTakesTheFailurePath();
    void textOfExactlyTheLimitIsScannedToItsEnd();
    void unwritableUndoBufferLeavesTheListAsItWas_data();
    void unwritableUndoBufferLeavesTheListAsItWas();
    void closingTheMainWindowStopsARun();
};

void FinderTest::workedRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<ServerEntries>("before");
    QTest::addColumn<ServerEntries>("rowsAdded");
    // In every row maximum equals the text's length. Value reaches maximum only in rows that add
    // nothing, and stops short in every row that adds a row.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");

    QTest::newRow("one address") << "1.2.3.4:80" << ServerEntries{}
                                 << ServerEntries{added("1.2.3.4", "80")} << 8 << 10;
    QTest::newRow("two addresses")
        << "1.2.3.4:80,5.6.7.8:90" << ServerEntries{}
        << ServerEntries{added("1.2.3.4", "80"), added("5.6.7.8", "90")} << 17 << 21;
    // The second copy is found after the first was added in the same run, so only one row appears.
    QTest::newRow("same address twice") << "1.2.3.4:80 1.2.3.4:80" << ServerEntries{}
                                        << ServerEntries{added("1.2.3.4", "80")} << 19 << 21;
    QTest::newRow("already listed")
        << "1.2.3.4:80 1.2.3.4:80" << ServerEntries{old("1.2.3.4", "80")} << ServerEntries{} << 21
        << 21;
    // After the port "5" is taken, scanning resumes behind it, so what follows, ".6.7.8:9", holds
    // no whole address.
    QTest::newRow("scan goes on behind an added port")
        << "1.2.3.4:5.6.7.8:9" << ServerEntries{} << ServerEntries{added("1.2.3.4", "5")} << 16
        << 17;
    QTest::newRow("scan goes on at a listed port's first digit")
        << "1.2.3.4:5.6.7.8:9" << ServerEntries{old("1.2.3.4", "5")}
        << ServerEntries{added("5.6.7.8", "9")} << 16 << 17;
    QTest::newRow("two ports of one address")
        << "1.2.3.4:80 and 1.2.3.4:81" << ServerEntries{}
        << ServerEntries{added("1.2.3.4", "80"), added("1.2.3.4", "81")} << 21 << 25;
    // The listed "0080" matches neither "080" nor "80", and those two differ from each other too,
    // so both are added: ports are compared as strings, not numbers.
    QTest::newRow("ports compared as written")
        << "1.2.3.4:080 1.2.3.4:80" << ServerEntries{old("1.2.3.4", "0080")}
        << ServerEntries{added("1.2.3.4", "080"), added("1.2.3.4", "80")} << 17 << 22;
    QTest::newRow("no address") << "just words, no servers\nhere"
                                << ServerEntries{old("9.9.9.9", "1")} << ServerEntries{} << 27
                                << 27;
}

void FinderTest::workedRuns() {
    QFETCH(QString, text);
    QFETCH(ServerEntries, before);
    QFETCH(ServerEntries, rowsAdded);
    MainWindowFixture f;
    f.loadFavourites(before);
    QCOMPARE(f.rows(), before);
    // Snapshot taken after loading, so a run that adds nothing must leave these exact bytes
    // behind.
    const QByteArray loadedSnapshot = f.folder.read(kUndoFile);

    runFinder(f, text);

    QCOMPARE(f.rows(), before + rowsAdded);
    QTEST(f.window->finder()->prog()->value(), "value");
    QTEST(f.window->finder()->prog()->maximum(), "maximum");
    QVERIFY(!f.window->finder()->progr()->isVisible());
    QVERIFY(!f.window->isBusy());
    QVERIFY(f.window->favs()->updatesEnabled());
    QCOMPARE(f.window->tbox()->toPlainText(), text);
    QCOMPARE(f.dialogs->shown.size(), 0);

    // A run that finds nothing new must not touch the buffer or enable undo.
    if (rowsAdded.isEmpty()) {
        QCOMPARE(f.folder.read(kUndoFile), loadedSnapshot);
        QVERIFY(!f.window->undoafier()->isEnabled());
        QVERIFY(!f.window->redoafier()->isEnabled());
        return;
    }
    QVERIFY(f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->redoafier()->isEnabled());
    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), before + rowsAdded.first(rowsAdded.size() - 1));
}

void FinderTest::oneUndoTakesBackOnlyTheLastRowOfTheLatestRun() {
    MainWindowFixture f;
    f.loadFavourites({old("9.9.9.9", "27015")});
    runFinder(f, QStringLiteral("first run 8.8.8.8:1"));
    QWidget *progr = f.window->finder()->progr();
    // The second run adds three rows on top of the first run's one, making five rows with the
    // loaded one.
    runFinder(f, QStringLiteral("1.1.1.1:1\n2.2.2.2:2\n3.3.3.3:3"));
    // The progress window is hidden after a run and shown again by the next.
    QCOMPARE(f.window->finder()->progr(), progr);
    const ServerEntries three = {old("9.9.9.9", "27015"), added("8.8.8.8", "1"),
                                 added("1.1.1.1", "1"), added("2.2.2.2", "2"),
                                 added("3.3.3.3", "3")};
    QCOMPARE(f.rows(), three);

    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), three.first(4));
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(f.window->redoafier()->isEnabled());
    f.window->redoafier()->trigger();
    QCOMPARE(f.rows(), three);
}

void FinderTest::progressWindowDuringARun() {
    MainWindowFixture f;
    f.loadFavourites({});
    const QString text = QStringLiteral("look: 1.2.3.4:80");

    struct Seen {
        bool progrVisible = false;
        bool mainEnabled = true;
        bool progrEnabled = false;
        int value = -1;
        int maximum = -1;
        QString title;
        Qt::WindowFlags flags;
        QSize size;
        QRect bar;
        QPoint centre;
        QPoint afterMove;
        QPoint place;
    } seen;
    // Runs inside the run, at its first examined position.
    QTimer::singleShot(0, f.window.get(), [&] {
        QWidget *progr = f.window->finder()->progr();
        QProgressBar *prog = f.window->finder()->prog();
        seen.progrVisible = progr->isVisible();
        seen.mainEnabled = !f.window->isBusy();
        seen.progrEnabled = progr->isEnabled();
        seen.value = prog->value();
        seen.maximum = prog->maximum();
        seen.title = progr->windowTitle();
        seen.flags = progr->windowFlags();
        seen.size = progr->size();
        seen.bar = prog->geometry();
        seen.centre = progr->frameGeometry().center();
        seen.place = progr->pos();
        // Moving the window while the run is going, then letting events through, must leave it
        // where it was, as the comparison with place below requires.
        progr->move(0, 0);
        QCoreApplication::processEvents();
        seen.afterMove = progr->pos();
    });
    runFinder(f, text);

    QVERIFY(seen.progrVisible);
    QVERIFY(!seen.mainEnabled);
    QVERIFY(seen.progrEnabled);
    QCOMPARE(seen.value, 1);
    // The bar's maximum is the text's length, 16 here, and the first examined position gives a
    // value of 1.
    QCOMPARE(seen.maximum, int(text.size()));
    QCOMPARE(seen.title, QStringLiteral("Progress...."));
    QCOMPARE(f.window->finder()->progr()->objectName(), QStringLiteral("progr"));
    QCOMPARE(f.window->finder()->prog()->objectName(), QStringLiteral("prog"));
    // A window without a frame of the window manager's, so that no manager
    // gives it a close box.
    QVERIFY(seen.flags.testFlag(Qt::Tool));
    QVERIFY(seen.flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(!seen.flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!seen.flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!seen.flags.testFlag(Qt::WindowSystemMenuHint));
    // 2775 x 615 twips, the bar at 120, 120, 2535 x 375.
    QCOMPARE(seen.size, QSize(185, 41));
    // At 15 twips a pixel, the sizes in the comment above become 185 by 41 for the window and 8,
    // 8, 169 by 25 for the bar.
    QCOMPARE(seen.bar, QRect(8, 8, 169, 25));
    QCOMPARE(f.window->finder()->prog()->minimum(), 0);
    const QPoint screenCentre = f.window->screen()->geometry().center();
    // Centred on the window's screen within 6 pixels in total, allowing for rounding of the frame.
    QVERIFY2((seen.centre - screenCentre).manhattanLength() <= 6,
             qPrintable(
                 QStringLiteral("window centre %1,%2").arg(seen.centre.x()).arg(seen.centre.y())));
    QCOMPARE(seen.afterMove, seen.place);

    QCOMPARE(f.rows(), (ServerEntries{added("1.2.3.4", "80")}));
    QVERIFY(!f.window->isBusy());
    QVERIFY(!f.window->finder()->progr()->isVisible());
}

void FinderTest::emptyPasteBoxShowsNothing() {
    MainWindowFixture f;
    f.loadFavourites({old("1.2.3.4", "80")});
    const QByteArray snapshot = f.folder.read(kUndoFile);
    runFinder(f, QString());
    // With an empty box no progress window is ever created, so progr() stays null; the list and
    // undo file are untouched.
    QVERIFY(!f.window->finder()->progr());
    QVERIFY(!f.window->isBusy());
    QCOMPARE(f.rows(), (ServerEntries{old("1.2.3.4", "80")}));
    QCOMPARE(f.folder.read(kUndoFile), snapshot);
    QVERIFY(!f.window->undoafier()->isEnabled());
}

void FinderTest::enterInThePasteBox_data() {
    QTest::addColumn<QString>("addonenter"); // null: the key is not stored
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("scans");
    QTest::addColumn<QString>("typed");
    // Only an absent setting or "1" lets Enter start a scan; "0" and "2" both leave Enter as plain
    // typing, and keys other than Return or keypad Enter never scan.
    QTest::newRow("Enter, setting absent") << QString() << int(Qt::Key_Return) << true << "\n";
    QTest::newRow("Enter, setting 1") << "1" << int(Qt::Key_Return) << true << "\n";
    QTest::newRow("keypad Enter, setting 1") << "1" << int(Qt::Key_Enter) << true << "\n";
    QTest::newRow("Enter, setting 0") << "0" << int(Qt::Key_Return) << false << "\n";
    QTest::newRow("Enter, setting 2") << "2" << int(Qt::Key_Return) << false << "\n";
    QTest::newRow("another key") << "1" << int(Qt::Key_Space) << false << " ";
}

void FinderTest::enterInThePasteBox() {
    QFETCH(QString, addonenter);
    QFETCH(int, key);
    QFETCH(bool, scans);
    QFETCH(QString, typed);
    MainWindowFixture f;
    // A null value leaves the setting unwritten, which the hasSetting check below confirms.
    if (!addonenter.isNull())
        f.folder.setSetting(QStringLiteral("Addonenter"), addonenter);
    f.loadFavourites({});
    QCOMPARE(f.folder.hasSetting(QStringLiteral("Addonenter")), !addonenter.isNull());

    QPlainTextEdit *tbox = f.window->tbox();
    tbox->setPlainText(QStringLiteral("1.2.3.4:80"));
    tbox->moveCursor(QTextCursor::End);
    tbox->setFocus();
    QTest::keyClick(tbox, Qt::Key(key));
    // Called in every row, including those where no run starts.
    QVERIFY(f.waitForTheFinder());

    QCOMPARE(f.rows(), scans ? ServerEntries{added("1.2.3.4", "80")} : ServerEntries{});
    // A progress window exists only if a scan ran, so its pointer shows whether Enter started one.
    QCOMPARE(f.window->finder()->progr() != nullptr, scans);
    // The key reaches the paste box whether or not it started a scan, and
    // the box has the focus again for the next one.
    QCOMPARE(tbox->toPlainText(), QStringLiteral("1.2.3.4:80") + typed);
    QCOMPARE(f.window->focusWidget(), tbox);
    QVERIFY(!f.window->isBusy());
}

void FinderTest::textOverTheLimitTakesTheFailurePath() {
    MainWindowFixture f;
    f.loadFavourites({old("9.9.9.9", "1")});
    const QByteArray snapshot = f.folder.read(kUndoFile);
    const QString text = QStringLiteral("1.2.3.4:80 ") + QString(32768 - 11, u'x');
    QCOMPARE(text.size(), 32768);

    bool progrShown = false;
    bool mainEnabled = true;
    // Records the state at the moment the warning is shown, proving it appears while the progress
    // window is up and the main window is busy.
    f.dialogs->onMessage = [&](const ScriptedDialogs::Shown &) {
        progrShown = f.window->finder()->progr()->isVisible();
        mainEnabled = !f.window->isBusy();
    };
    runFinder(f, text);

    QCOMPARE(f.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown &box = f.dialogs->shown.first();
    QCOMPARE(box.text, kTooMuch);
    QCOMPARE(box.title, QStringLiteral("Warning:"));
    QCOMPARE(box.icon, UserDialogs::Icon::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(progrShown);
    QVERIFY(!mainEnabled);

    // After the warning the paste box is overwritten, the bar is reset to 0 with its maximum still
    // at the text's length, and neither the list nor the undo file changes.
    QCOMPARE(f.window->tbox()->toPlainText(), kWentWrong);
    QVERIFY(!f.window->isBusy());
    QVERIFY(f.window->favs()->updatesEnabled());
    QVERIFY(!f.window->finder()->progr()->isVisible());
    QCOMPARE(f.window->finder()->prog()->value(), 0);
    QCOMPARE(f.window->finder()->prog()->maximum(), 32768);
    QCOMPARE(f.rows(), (ServerEntries{old("9.9.9.9", "1")}));
    QCOMPARE(f.folder.read(kUndoFile), snapshot);
    QVERIFY(!f.window->undoafier()->isEnabled());
}

// The last position's read-ahead runs past the end of the text, which reads
// as a non-digit: the port is complete.
void FinderTest::textOfExactlyTheLimitIsScannedToItsEnd() {
    MainWindowFixture f;
    f.loadFavourites({});
    // 32757 spaces put the address's colon at position 32765, the bar's final value, just as the
    // one-address row ends at 8 with its colon at position 8.
    const QString text = QString(32767 - 10, u' ') + QStringLiteral("1.2.3.4:80");
    QCOMPARE(text.size(), 32767);
    runFinder(f, text);
    QCOMPARE(f.dialogs->shown.size(), 0);
    QCOMPARE(f.rows(), (ServerEntries{added("1.2.3.4", "80")}));
    QCOMPARE(f.window->finder()->prog()->value(), 32765);
    QCOMPARE(f.window->finder()->prog()->maximum(), 32767);
    QCOMPARE(f.window->tbox()->toPlainText(), text);
    QVERIFY(!f.window->isBusy());
}

// Whether the buffer fails before the first row of the run or before the
// last, the list is left as it was before the run, as the user is told.
void FinderTest::unwritableUndoBufferLeavesTheListAsItWas_data() {
    QTest::addColumn<bool>("failAfterFirstRow");
    QTest::newRow("before the first row") << false;
    QTest::newRow("before the last row") << true;
}

void FinderTest::unwritableUndoBufferLeavesTheListAsItWas() {
    QFETCH(bool, failAfterFirstRow);
    MainWindowFixture f;
    const ServerEntries before = {old("9.9.9.9", "1")};
    f.loadFavourites(before);
    // The single-shot connection breaks the buffer once, right after the first row of the run goes
    // in; the other case breaks it before the run starts.
    if (failAfterFirstRow) {
        connect(
            f.window->model(), &QAbstractItemModel::rowsInserted, f.window.get(),
            [&] { breakUndoBuffer(f.folder); }, Qt::SingleShotConnection);
    } else {
        breakUndoBuffer(f.folder);
    }

    runFinder(f, QStringLiteral("1.2.3.4:80 5.6.7.8:90 1.1.1.1:1"));

    QCOMPARE(f.rows(), before);
    // A warning comes first, then the too-much-text message, and in both cases the rows added
    // before the failure are gone again.
    QCOMPARE(f.dialogs->shown.size(), 2);
    QCOMPARE(f.dialogs->shown[0].icon, UserDialogs::Icon::Warning);
    QCOMPARE(f.dialogs->shown[1].text, kTooMuch);
    QCOMPARE(f.window->tbox()->toPlainText(), kWentWrong);
    QVERIFY(!f.window->isBusy());
    QVERIFY(f.window->favs()->updatesEnabled());
    QVERIFY(!f.window->finder()->progr()->isVisible());
    // Redo stays disabled, so the failed run leaves nothing to redo.
    QVERIFY(!f.window->redoafier()->isEnabled());
}

// Closing the main window during a run (Preferences can do so after a change
// of folder) saves the list of that moment and deletes the undo buffer; the
// run must not write the buffer again afterwards.
void FinderTest::closingTheMainWindowStopsARun() {
    MainWindowFixture f;
    f.loadFavourites({});
    // Answers the one save prompt that closing the window raises, checked as the only dialog text
    // at the end.
    f.dialogs->answers.enqueue(QMessageBox::No);
    // A run over a text without addresses changes nothing and makes the bar.
    runFinder(f, QStringLiteral("no address here"));
    // The first run exists only so that the bar exists and can be connected to before the timed
    // run.
    QVERIFY(f.window->finder()->prog());
    // Close once the scan is past the second address: its colon is at
    // position 18 and one port digit was stepped over, so position 20 is
    // the 18th examined.
    bool closing = false;
    connect(f.window->finder()->prog(), &QProgressBar::valueChanged, f.window.get(),
            [&](int value) {
                // The flag ensures only one close is queued, however many more value changes
                // follow.
                if (value >= 18 && !closing) {
                    closing = true;
                    // Closing through a zero timer defers it until the run next lets events
                    // through, rather than closing inside the bar's signal.
                    QTimer::singleShot(0, f.window.get(), [&] { f.window->close(); });
                }
            });

    runFinder(f, QStringLiteral("1.1.1.1:1 2.2.2.2:2 3.3.3.3:3 4.4.4.4:4"));

    QVERIFY(!f.window->isVisible());
    // Only the two addresses scanned before the close were added; the run stopped before the
    // third.
    QCOMPARE(f.rows(), (ServerEntries{added("1.1.1.1", "1"), added("2.2.2.2", "2")}));
    // The buffer that the close deleted must still be absent, so the run did not write it again
    // afterwards.
    QVERIFY(!f.folder.exists(kUndoFile));
    QVERIFY(!f.window->finder()->progr()->isVisible());
    QCOMPARE(f.dialogs->texts(), QStringList{QStringLiteral("Would you like to save changes?")});
}

// Creates the application object and runs each private slot in declaration order, once per data
// row where a _data slot exists.
QTEST_MAIN(FinderTest)
#include "tst_finder.moc"
