// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/version.h"
#include "core/favfile/favfileformat.h"
#include "listrows.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/layoutrules.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/prefs/preferizer.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/finder.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace LayoutRules;
// Registering Rect with the meta-type system lets QTest::addColumn<Rect> and QTEST store and
// compare whole rectangles in the data tables below.
Q_DECLARE_METATYPE(LayoutRules::Rect)

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Each name_data slot fills a table, and QtTest runs the matching slot once per row, fetching
    // the columns with QFETCH or QTEST.
    void layoutRule_data();
    void layoutRule();
    void tooSmallInBothDirectionsIsMendedInTwoPasses();
    void minimizedIsLeftAlone();
    void outerSizeToClientPixels_data();
    void outerSizeToClientPixels();
    void defaultStartShowsTheDesignPositions();
    void storedSizeIsRestoredAndKeptAboveTheMinimum_data();
    void storedSizeIsRestoredAndKeptAboveTheMinimum();
    void storedMaximizedStateIgnoresTheStoredSize();
    void menusCarryTheirTextsAndShortcuts();
    void aboutBoxCreditsTheAuthors();
    void keyboardOrderAndAccessibleNames();
    void theLongestAddressFitsItsColumn();
    void hugeStoredSizeIsCutToTheScreen_data();
    void hugeStoredSizeIsCutToTheScreen();
    void ctrlZAndCtrlAInThePasteBoxReachUndoAndRedo();
    void ownedWindowsTakeInputWhileTheListIsBusy_data();
    void ownedWindowsTakeInputWhileTheListIsBusy();
};

// Rect fields are left, top, width and height in twips, 15 to a pixel. Across the three rows, list
// width is the window width less 4665 (9120 - 4665 = 4455), list height is the height less 1425,
// and the paste box starts 225 twips past the list's width.
void MainWindowTest::layoutRule_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    QTest::addColumn<Rect>("list");
    QTest::addColumn<Rect>("pasteBox");
    QTest::addColumn<Rect>("remove");
    QTest::addColumn<Rect>("clear");
    QTest::addColumn<Rect>("finder");
    QTest::addColumn<int>("nameColumn");
    // Buttons sit 1200 twips above the bottom edge (6000 - 1200 = 4800); Clear starts 1815 short
    // of the list's width (4455 - 1815 = 2640); the name column is the list width less 2370 (4455
    // - 2370 = 2085).
    QTest::newRow("default 9120 x 6000")
        << 6000 << 9120 << Rect{120, 120, 4455, 4575} << Rect{4680, 120, 4215, 4575}
        << Rect{600, 4800, 1455, 375} << Rect{2640, 4800, 1455, 375} << Rect{4680, 4800, 4215, 375}
        << 2085;
    QTest::newRow("minimum 8536 x 2146")
        << 2146 << 8536 << Rect{120, 120, 3871, 721} << Rect{4096, 120, 4215, 721}
        << Rect{600, 946, 1455, 375} << Rect{2056, 946, 1455, 375} << Rect{4096, 946, 4215, 375}
        << 1501;
    // The row name gives height first: 12000 high, 15000 wide.
    QTest::newRow("large 12000 x 15000")
        << 12000 << 15000 << Rect{120, 120, 10335, 10575} << Rect{10560, 120, 4215, 10575}
        << Rect{600, 10800, 1455, 375} << Rect{8520, 10800, 1455, 375}
        << Rect{10560, 10800, 4215, 375} << 7965;
}

void MainWindowTest::layoutRule() {
    QFETCH(int, height);
    QFETCH(int, width);
    // A size at or above the minimum should give an Arrange step carrying every rectangle and
    // column width at once.
    const Step s = step(WindowShow::Normal, height, width);
    QCOMPARE(s.kind, Step::Kind::Arrange);
    QTEST(s.arrangement.list, "list");
    QTEST(s.arrangement.pasteBox, "pasteBox");
    QTEST(s.arrangement.removeButton, "remove");
    QTEST(s.arrangement.clearButton, "clear");
    QTEST(s.arrangement.finderButton, "finder");
    // The first two columns keep fixed widths whatever the size; only the name column, index 2,
    // takes up the slack.
    QCOMPARE(s.arrangement.columns[0], 1600);
    QCOMPARE(s.arrangement.columns[1], 700);
    QTEST(s.arrangement.columns[2], "nameColumn");
}

void MainWindowTest::tooSmallInBothDirectionsIsMendedInTwoPasses() {
    // Both sides are too small, yet only one is corrected per step, and height comes before width.
    Step s = step(WindowShow::Normal, 1000, 5000);
    QCOMPARE(s.kind, Step::Kind::SetHeight);
    QCOMPARE(s.value, 2146);
    // With the height now at the minimum, only the width is still short, so the next step raises
    // it to 8536.
    s = step(WindowShow::Normal, 2146, 5000);
    QCOMPARE(s.kind, Step::Kind::SetWidth);
    QCOMPARE(s.value, 8536);
    // Once both sides reach the minimum, no further correction is asked for and the layout is
    // arranged.
    s = step(WindowShow::Normal, 2146, 8536);
    QCOMPARE(s.kind, Step::Kind::Arrange);
    // Maximized, the minimum is not enforced and the layout follows the size.
    s = step(WindowShow::Maximized, 1000, 5000);
    QCOMPARE(s.kind, Step::Kind::Arrange);
    // The list height follows the same height-less-1425 rule even when the result is negative
    // (1000 - 1425 = -425).
    QCOMPARE(s.arrangement.list.height, 1000 - 1425);
}

void MainWindowTest::minimizedIsLeftAlone() {
    // A minimized window is left untouched, whether its size is below the minimum or at the
    // default.
    QCOMPARE(step(WindowShow::Minimized, 1000, 5000).kind, Step::Kind::Nothing);
    QCOMPARE(step(WindowShow::Minimized, 6000, 9120).kind, Step::Kind::Nothing);
}

void MainWindowTest::outerSizeToClientPixels_data() {
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("width");
    // Height takes off 720 twips of frame, width 120; a part of a pixel
    // left over counts as a whole one.
    QTest::newRow("default height") << 6000 << 352 << 392;
    // Traced: (6000 - 720) / 15 = 352 exactly, and (9120 - 120) / 15 = 600.
    QTest::newRow("default width") << 9120 << 560 << 600;
    // (2146 - 720) / 15 is 95.07, and the partial pixel rounds up to 96; likewise (8536 - 120) /
    // 15 is 561.07, giving 562.
    QTest::newRow("minimum height") << 2146 << 96 << 136;
    QTest::newRow("minimum width") << 8536 << 522 << 562;
    QTest::newRow("whole pixels") << 735 << 1 << 41;
    // 736 leaves 16 twips after the frame, one past a whole pixel, so the height becomes 2; 616 /
    // 15 is 41.07 wide, so the width becomes 42.
    QTest::newRow("one twip over") << 736 << 2 << 42;
    QTest::newRow("one twip under") << 734 << 1 << 41;
    // When only the frame is left, the height comes to zero pixels rather than a negative count.
    QTest::newRow("frame only") << 720 << 0 << 40;
}

void MainWindowTest::outerSizeToClientPixels() {
    QFETCH(int, outer);
    QTEST(clientHeight(outer), "height");
    QTEST(clientWidth(outer), "width");
}

// The integer division is exact for every design value used here, since each is a multiple of 15
// (4455 / 15 = 297).
static void expectGeometry(QWidget *widget, const Rect &twips) {
    const QRect expected(twips.left / 15, twips.top / 15, twips.width / 15, twips.height / 15);
    QCOMPARE(widget->geometry(), expected);
}

void MainWindowTest::defaultStartShowsTheDesignPositions() {
    MainWindowFixture f;
    // The favourites file is written before load, so the window starts from an empty list rather
    // than with no file at all.
    FavFile::writeBlankFavourites(f.folder.file("favsvrs.dat"));
    f.load();
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("The Tallowmere"));
    QCOMPARE(f.window->outerHeight(), 6000);
    QCOMPARE(f.window->outerWidth(), 9120);
    expectGeometry(f.window->favs(), {120, 120, 4455, 4575});
    expectGeometry(f.window->tbox(), {4680, 120, 4215, 4575});
    expectGeometry(f.control<QPushButton>("remover"), {600, 4800, 1455, 375});
    expectGeometry(f.control<QPushButton>("clearificater"), {2640, 4800, 1455, 375});
    expectGeometry(f.control<QPushButton>("finderer"), {4680, 4800, 4215, 375});
    // The name column should match the layout rule's 2085 twips, converted to pixels.
    QCOMPARE(f.window->favs()->header()->sectionSize(2), toPixels(2085));
    QCOMPARE(f.window->tbox()->toolTip(),
             QStringLiteral("Paste the text you want to search into here."));
    QCOMPARE(f.control<QPushButton>("finderer")->text(),
             QStringLiteral("Add any IP addresses in the above text box to the list"));
    QCOMPARE(f.control<QPushButton>("finderer")->toolTip(), QStringLiteral("Click to search!"));
    QCOMPARE(f.control<QPushButton>("remover")->toolTip(),
             QStringLiteral("Used to remove item(s) from the list."));
    QCOMPARE(f.control<QPushButton>("clearificater")->toolTip(),
             QStringLiteral("Clears the list. Edit > Undo brings it back."));
}

// Sizes are stored as text, so parsing is tested too: the expected outer sizes are what the window
// holds after load.
void MainWindowTest::storedSizeIsRestoredAndKeptAboveTheMinimum_data() {
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("outerHeight");
    QTest::addColumn<int>("outerWidth");
    QTest::newRow("stored size") << "7200"
                                 << "10020" << 7200 << 10020;
    // Below the minimum: raised to the smallest whole-pixel size above it.
    QTest::newRow("1000 x 5000") << "1000"
                                 << "5000" << 2160 << 8550;
    // Text that does not parse as a number falls back to the default 6000 x 9120, not to the
    // minimum.
    QTest::newRow("not numbers") << "tall"
                                 << "" << 6000 << 9120;
    // Past what any whole number holds: the minimum, not a wrapped value.
    QTest::newRow("-1e30 x -1e30") << "-1e30"
                                   << "-1e30" << 2160 << 8550;
}

void MainWindowTest::storedSizeIsRestoredAndKeptAboveTheMinimum() {
    QFETCH(QString, height);
    QFETCH(QString, width);
    MainWindowFixture f;
    FavFile::writeBlankFavourites(f.folder.file("favsvrs.dat"));
    f.folder.setSetting("Height", height);
    f.folder.setSetting("Width", width);
    // The stored state is set to a value under which the window must not end maximized, so the
    // stored size is the one that counts.
    f.folder.setSetting("WindowState", "7");
    f.load();
    QTEST(f.window->outerHeight(), "outerHeight");
    QTEST(f.window->outerWidth(), "outerWidth");
    QVERIFY(!f.window->isMaximized());
    // The layout follows the size the window ended with.
    const Step s = step(WindowShow::Normal, f.window->outerHeight(), f.window->outerWidth());
    QCOMPARE(f.window->favs()->height(), toPixels(s.arrangement.list.height));
    QCOMPARE(f.window->favs()->width(), toPixels(s.arrangement.list.width));
    QCOMPARE(f.control<QPushButton>("finderer")->y(), toPixels(s.arrangement.finderButton.top));
}

void MainWindowTest::storedMaximizedStateIgnoresTheStoredSize() {
    MainWindowFixture f;
    FavFile::writeBlankFavourites(f.folder.file("favsvrs.dat"));
    // Here the stored size is below the minimum, yet the window must come up maximized instead of
    // being sized from it.
    f.folder.setSetting("WindowState", "2");
    f.folder.setSetting("Height", "1000");
    f.folder.setSetting("Width", "5000");
    f.load();
    // Maximizing completes through the window system, so QTRY_VERIFY keeps processing events until
    // the state shows up or the wait times out.
    QTRY_VERIFY(f.window->isMaximized());
    QTRY_VERIFY(f.window->outerWidth() > 9120);
    // The list width follows the same outer-width-less-4665 rule used for a normal window.
    QCOMPARE(f.window->favs()->width(), toPixels(f.window->outerWidth() - 4665));
}

void MainWindowTest::menusCarryTheirTextsAndShortcuts() {
    // The menus are checked without calling load, on the window as the fixture built it.
    MainWindowFixture f;
    QStringList menus;
    for (QAction *action : f.window->menuBar()->actions())
        menus << action->text();
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Servers", "&Help"}));
    QCOMPARE(f.control<QAction>("prefs")->text(), QStringLiteral("&Preferences..."));
    QCOMPARE(f.window->importer()->text(), QStringLiteral("&Import list..."));
    QCOMPARE(f.window->exporter()->text(), QStringLiteral("&Export list..."));
    QCOMPARE(f.control<QAction>("exitit")->text(), QStringLiteral("E&xit"));
    QCOMPARE(f.window->undoafier()->text(), QStringLiteral("&Undo"));
    QCOMPARE(f.window->redoafier()->text(), QStringLiteral("&Redo"));
    QCOMPARE(f.control<QAction>("about")->text(), QStringLiteral("&About"));
    QCOMPARE(f.window->undoafier()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Redo is bound to Ctrl+A, the same keys the paste box uses for select-all; the Ctrl+Z test
    // below depends on that clash.
    QCOMPARE(f.window->redoafier()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    // With no change made yet, both Undo and Redo start disabled.
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->redoafier()->isEnabled());
    const QList<QAction *> file =
        qobject_cast<QMenu *>(f.control<QAction>("prefs")->parent())->actions();
    QCOMPARE(file.size(), 5);
    QVERIFY(file[3]->isSeparator());
}

void MainWindowTest::aboutBoxCreditsTheAuthors() {
    MainWindowFixture f;
    f.control<QAction>("about")->trigger();
    // The fixture's dialogs record every box asked for, so this reads back the one box the About
    // action produced.
    QCOMPARE(f.dialogs->shown.size(), 1);
    const auto &box = f.dialogs->shown.first();
    QCOMPARE(box.title, QStringLiteral("(Sat the joose, loose,) About: (thus hoos)"));
    QVERIFY(box.text.contains(QStringLiteral("The Tallowmere authors")));
    // The literal joins at compile time with TALLOWMERE_VERSION, so that macro must expand to a
    // string literal.
    QVERIFY(box.text.contains(QStringLiteral("The Tallowmere " TALLOWMERE_VERSION ",")));
    // The credits must be a single line of text.
    QVERIFY(!box.text.contains(QLatin1Char('\n')));
    QCOMPARE(box.icon, UserDialogs::Icon::None);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void MainWindowTest::keyboardOrderAndAccessibleNames() {
    MainWindowFixture f;
    FavFile::writeBlankFavourites(f.folder.file("favsvrs.dat"));
    f.load();
    // Tab walks list, paste box, finder button, Remove, Clear, and round.
    const QList<QWidget *> order = {
        f.window->favs(), f.window->tbox(), f.control<QPushButton>("finderer"),
        f.control<QPushButton>("remover"), f.control<QPushButton>("clearificater")};
    for (int i = 0; i < order.size(); ++i) {
        // Widgets that take no focus, and any outside the list, are skipped so that only the five
        // named stops are compared.
        QWidget *next = order[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || !order.contains(next))
            next = next->nextInFocusChain();
        // The modulo wraps the last stop, Clear, back to the list.
        QCOMPARE(next, order[(i + 1) % order.size()]);
        // The object name is printed on failure, so a missing accessible name points at its
        // widget.
        QVERIFY2(!order[i]->accessibleName().isEmpty(), qPrintable(order[i]->objectName()));
    }
    QCOMPARE(f.control<QPushButton>("remover")->accessibleName(), QStringLiteral("Remove"));
}

void MainWindowTest::theLongestAddressFitsItsColumn() {
    MainWindowFixture f;
    // This is the widest dotted IPv4 text, so if it fits, every address fits.
    appendEntry(*f.window->model(), {"255.255.255.255", "27015", "x"});
    f.window->show();
    // Size hints are only dependable once the view is shown and laid out, so the test waits for
    // exposure first.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The view's own idea of the room the cell needs, icon and margins
    // included.
    const QAbstractItemView *view = f.window->favs();
    const int needed = view->sizeHintForColumn(0);
    const int width = f.window->favs()->header()->sectionSize(0);
    QVERIFY2(needed <= width, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(width)));
    // The font floor stops the check from passing just by shrinking the text.
    QVERIFY(f.window->favs()->font().pointSizeF() >= 6.0);
}

void MainWindowTest::hugeStoredSizeIsCutToTheScreen_data() {
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::newRow("1e30 x 1e30") << "1e30"
                                 << "1e30";
    QTest::newRow("1e30 x -1e30") << "1e30"
                                  << "-1e30";
    QTest::newRow("-1e30 x 1e30") << "-1e30"
                                  << "1e30";
}

// A size no screen has ends as large as the screen allows, one below any
// size ends at the minimum: the same as a stored size that a whole number
// holds.
void MainWindowTest::hugeStoredSizeIsCutToTheScreen() {
    QFETCH(QString, height);
    QFETCH(QString, width);
    // Each call builds a fresh fixture, so the two sizes compared come from separate, independent
    // starts.
    const auto sizeFor = [](const QString &h, const QString &w) {
        MainWindowFixture f;
        FavFile::writeBlankFavourites(f.folder.file("favsvrs.dat"));
        f.folder.setSetting("Height", h);
        f.folder.setSetting("Width", w);
        f.load();
        return QSize(f.window->outerWidth(), f.window->outerHeight());
    };
    // A stored text starting with a minus sign is compared with 0 and any other with 900000, both
    // whole numbers the parser already handles.
    const auto plain = [](const QString &stored) {
        return stored.startsWith('-') ? QStringLiteral("0") : QStringLiteral("900000");
    };
    // So 1e30 must end where 900000 does, the screen's limit, and -1e30 where 0 does, the minimum.
    QCOMPARE(sizeFor(height, width), sizeFor(plain(height), plain(width)));
}

// After Enter in the paste box has added a server, Ctrl+Z takes the server
// back, not the box's typing; once Undo is spent the box gets its keys back.
void MainWindowTest::ctrlZAndCtrlAInThePasteBoxReachUndoAndRedo() {
    const ServerEntry alpha{"10.0.0.1", "27015", "Alpha"};
    const ServerEntry added{"1.2.3.4", "80", "Added by The Tallowmere"};
    MainWindowFixture f;
    // A single existing entry makes the finder's addition appear as a second row that Undo can
    // take away.
    f.loadFavourites({alpha});
    f.window->show();
    f.window->activateWindow();
    // Key clicks reach the focus widget only in an active window, so the test waits for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QPlainTextEdit *tbox = f.window->tbox();
    tbox->setFocus();
    QTest::keyClicks(tbox, "join 1.2.3.4:80");
    QTest::keyClick(tbox, Qt::Key_Return);
    // Enter in the paste box starts the finder; the rows are checked only after it has finished.
    QVERIFY(f.waitForTheFinder());
    QCOMPARE(f.rows(), (ServerEntries{alpha, added}));
    // Focus is expected back in the paste box, so the Ctrl+Z that follows is typed there.
    QTRY_COMPARE(QApplication::focusWidget(), tbox);
    // The text is captured after Enter, so any change Enter made to the box is part of it.
    const QString typed = tbox->toPlainText();

    // While Undo is enabled, Ctrl+Z undoes the list change and leaves the box's text alone.
    QTest::keyClick(tbox, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.rows(), ServerEntries{alpha});
    QCOMPARE(tbox->toPlainText(), typed);

    // Undo is spent: the box takes back its own typing.
    QVERIFY(!f.window->undoafier()->isEnabled());
    QTest::keyClick(tbox, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(tbox->toPlainText() != typed);
    QCOMPARE(f.rows(), ServerEntries{alpha});

    // Redo is now enabled, so Ctrl+A re-adds the server instead of selecting text.
    QTest::keyClick(tbox, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.rows(), (ServerEntries{alpha, added}));

    // Redo is spent: Ctrl+A selects the box's text.
    QVERIFY(!f.window->redoafier()->isEnabled());
    QVERIFY(!tbox->textCursor().hasSelection());
    QTest::keyClick(tbox, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(tbox->textCursor().selectionStart(), 0);
    // The size is cast to int because toPlainText().size() can be wider than the int that
    // selectionEnd returns.
    QCOMPARE(tbox->textCursor().selectionEnd(), int(tbox->toPlainText().size()));
    QCOMPARE(f.rows(), (ServerEntries{alpha, added}));
}

// The two ways of keeping the list busy: an edit dialog left open, or a finder run in progress.
enum class Busy { EditDialog, Finder };
Q_DECLARE_METATYPE(Busy)

void MainWindowTest::ownedWindowsTakeInputWhileTheListIsBusy_data() {
    QTest::addColumn<Busy>("busy");
    QTest::newRow("edit dialog open") << Busy::EditDialog;
    QTest::newRow("finder running") << Busy::Finder;
}

void MainWindowTest::ownedWindowsTakeInputWhileTheListIsBusy() {
    QFETCH(Busy, busy);
    MainWindowFixture f;
    f.loadFavourites({{"10.0.0.1", "27015", "Alpha"}});
    f.window->showPreferences();
    QWidget *prefs = f.window->preferizer();
    QVERIFY(prefs->isEnabled());

    // Each flag starts at the opposite of its expected value, so if the state is never sampled the
    // final checks fail.
    bool mainEnabled = true;
    bool prefsEnabled = false;
    bool busyWindowEnabled = false;
    // A key typed into Preferences while the list is busy reaches it.
    auto *check = prefs->findChild<QCheckBox *>(QStringLiteral("checkforhl"));
    QVERIFY(check);
    const bool checkedBefore = check->isChecked();
    const auto typeIntoPreferences = [&] { QTest::keyClick(check, Qt::Key_Space); };
    if (busy == Busy::EditDialog) {
        f.window->favs()->selectionModel()->select(f.window->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
        // The first row is selected before editing, so editSelected has an entry to open.
        f.window->editSelected();
        QVERIFY(f.window->addserver());
        // The state is read while the dialog is still open; closing it below ends the busy period.
        mainEnabled = !f.window->isBusy();
        prefsEnabled = prefs->isEnabled();
        busyWindowEnabled = f.window->addserver()->isEnabled();
        typeIntoPreferences();
        f.window->addserver()->close();
    } else {
        // A first run shows the progress window; the second finds it made.
        for (int run = 0; run < 2; ++run) {
            // The lambda is queued before the click and runs from the event loop while the finder
            // works, so it samples the state during the busy period.
            QTimer::singleShot(0, f.window.get(), [&] {
                mainEnabled = !f.window->isBusy();
                prefsEnabled = prefs->isEnabled();
                busyWindowEnabled = f.window->finder()->progr()->isEnabled();
                // Typing happens on the first run only, so the checkbox flips exactly once in both
                // rows, which the check against checkedBefore relies on.
                if (run == 0)
                    typeIntoPreferences();
            });
            // Text without an address still runs the finder through its busy period without adding
            // a row.
            f.window->tbox()->setPlainText("no address here");
            f.control<QPushButton>("finderer")->click();
            QVERIFY(f.waitForTheFinder());
        }
    }
    QVERIFY(!mainEnabled);
    QVERIFY2(prefsEnabled, "Preferences was disabled with the main window");
    QVERIFY(busyWindowEnabled);
    QCOMPARE(check->isChecked(), !checkedBefore);
    // After the dialog closes or the finder ends, the window is no longer busy and Preferences
    // stays enabled.
    QVERIFY(!f.window->isBusy());
    QVERIFY(prefs->isEnabled());
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
