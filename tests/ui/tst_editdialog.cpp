// SPDX-License-Identifier: GPL-3.0-or-later
#include "listrows.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/serverlistmodel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

// Tests the favourite edit dialog, which a double-click opens as a non-modal window only when
// exactly one row is selected, while the main window reports busy. MainWindowFixture supplies the
// window, a game folder, loaded favourites and ScriptedDialogs, which records each message box in
// shown and takes its answers from the answers queue, so refusals need no real boxes. Each test
// edits the address and name boxes, confirms or leaves, then compares the rows, the undo and redo
// actions and the busy state. A QPointer turning null is how a closed, destroyed dialog is
// detected.
Q_DECLARE_METATYPE(ServerEntries)

namespace {

const ServerEntry kAlpha{"1.1.1.1", "10", "Alpha"};
const ServerEntry kBravo{"2.2.2.2", "20", "Bravo"};
const ServerEntry kCharlie{"3.3.3.3", "30", "Charlie"};

// The exact texts of the two refusals, compared whole against what ScriptedDialogs recorded.
const QString kInvalid = QStringLiteral(
    "The IP you entered is not valid, it must have the format: '*.*.*.*:#' Where * is 1 to 3 "
    "numbers, and # is 1 to 5 numbers.");
const QString kSame = QStringLiteral("This IP is the same as another one already on the list, or "
                                     "has not been altered. No changes will be made.");

// Double-clicks row `row` (1-based) of the list, as the user opens the dialog.
EditDialog *doubleClickRow(MainWindowFixture &f, int row) {
    // row is 1-based for callers and becomes the model's 0-based index; the result is whatever
    // addserver() holds afterwards, null when no dialog opened.
    QTreeView *favs = f.window->favs();
    const QRect rect = favs->visualRect(f.window->model()->index(row - 1, 0));
    // A real double-click: press and release, then the second press arrives
    // as a double-click.
    QTest::mouseClick(favs->viewport(), Qt::LeftButton, {}, rect.center());
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(rect.center()),
                       favs->viewport()->mapToGlobal(QPointF(rect.center())), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    // The double-click event goes straight to the viewport, followed by the release that ends the
    // second press.
    QApplication::sendEvent(favs->viewport(), &second);
    QTest::mouseRelease(favs->viewport(), Qt::LeftButton, {}, rect.center());
    return f.window->addserver();
}

// Closes the dialog the way the user chose.
enum class WayOut { CancelButton, CloseBox, Escape, MainWindowCloses };

} // namespace

Q_DECLARE_METATYPE(WayOut)

class EditDialogTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnlyForExactlyOneSelectedRow_data();
    void opensOnlyForExactlyOneSelectedRow();
    void showsTheRowInItsControls();
    void confirming_data();
    void confirming();
    void nameOnlyChangeKeepsThePlaceAndOneUndoBringsTheOldNameBack();
    void duplicateMessage_data();
    void duplicateMessage();
    void everyWayOutEnablesTheMainWindow_data();
    void everyWayOutEnablesTheMainWindow();
    void rowWithoutAnAddressIsShownWholeButCannotBeConfirmed();
    void lineBreaksInTheNameBecomeSpaces();
    void unwritableUndoBufferKeepsTheDialogOpen();
};

void EditDialogTest::opensOnlyForExactlyOneSelectedRow_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("none") << QList<int>{};
    QTest::newRow("two") << QList<int>{1, 3};
    QTest::newRow("all three") << QList<int>{1, 2, 3};
}

void EditDialogTest::opensOnlyForExactlyOneSelectedRow() {
    QFETCH(QList<int>, selected);
    MainWindowFixture f;
    f.loadFavourites({kAlpha, kBravo, kCharlie});
    QItemSelectionModel *selection = f.window->favs()->selectionModel();
    selection->clearSelection();
    for (int row : selected)
        selection->select(f.window->model()->index(row - 1, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Confirms the selection really holds as many rows as the data row names before the
    // double-click.
    QCOMPARE(f.window->selectedCount(), selected.size());

    // Emitted directly so no mouse click alters the prepared selection; with zero or several rows
    // selected no dialog may open and the window must not turn busy.
    emit f.window->favs()->doubleClicked(f.window->model()->index(1, 0));

    QVERIFY(!f.window->addserver());
    QVERIFY(!f.window->isBusy());
}

void EditDialogTest::showsTheRowInItsControls() {
    MainWindowFixture f;
    f.loadFavourites({kAlpha, kBravo, kCharlie});
    EditDialog *dialog = doubleClickRow(f, 2);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(f.window->isBusy());
    QVERIFY(dialog->isEnabled());
    // row() is 0-based: the second list row is 1.
    QCOMPARE(dialog->row(), 1);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit favourite"));
    QCOMPARE(dialog->ip()->text(), QStringLiteral("2.2.2.2:20"));
    QCOMPARE(dialog->sname()->text(), QStringLiteral("Bravo"));
    QCOMPARE(dialog->okButton()->text(), QStringLiteral("Update"));
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->ip()->maxLength(), 25);
    QCOMPARE(dialog->ip()->toolTip(),
             QStringLiteral("Change the ip if you like....it will be checked for validity. If you "
                            "enter more than one, the first one will be used."));
    QCOMPARE(dialog->sname()->toolTip(),
             QStringLiteral("Name of the server, change it all ya want"));
    QCOMPARE(dialog->ip()->objectName(), QStringLiteral("ip"));
    QCOMPARE(dialog->sname()->objectName(), QStringLiteral("sname"));
    QCOMPARE(dialog->okButton()->objectName(), QStringLiteral("OKButton"));
    QCOMPARE(dialog->cancelButton()->objectName(), QStringLiteral("CancelButton"));

    // Twips at design, 15 to a pixel.
    QCOMPARE(dialog->size(), QSize(217, 104));
    // Equal minimum and maximum fix the size, so the dialog cannot be resized.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->ip()->geometry(), QRect(8, 8, 201, 25));
    QCOMPARE(dialog->sname()->geometry(), QRect(8, 40, 201, 25));
    QCOMPARE(dialog->okButton()->geometry(), QRect(8, 72, 89, 25));
    QCOMPARE(dialog->cancelButton()->geometry(), QRect(112, 72, 97, 25));
    // Placed at a fixed offset from the top left of the screen's available area, not relative to
    // the main window.
    QCOMPARE(dialog->pos(), f.window->screen()->availableGeometry().topLeft() + QPoint(335, 351));

    // Only the close box is offered in the title bar.
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // An owned window has no taskbar entry of its own.
    QCOMPARE(dialog->parentWidget(), f.window.get());
}

enum class Confirm { UpdateButton, EnterInIp, EnterInSname };
Q_DECLARE_METATYPE(Confirm)

void EditDialogTest::confirming_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Confirm>("how");
    QTest::addColumn<ServerEntry>("row2"); // row 2 afterwards
    QTest::addColumn<bool>("invalid");

    // Rows that must be refused expect row 2 to stay Bravo.
    const ServerEntry same = kBravo;
    QTest::newRow("new address, Update")
        << "5.6.7.8:90"
        << "Bravo" << Confirm::UpdateButton << ServerEntry{"5.6.7.8", "90", "Bravo"} << false;
    QTest::newRow("Enter in the address box")
        << "5.6.7.8:90"
        << "Bravo" << Confirm::EnterInIp << ServerEntry{"5.6.7.8", "90", "Bravo"} << false;
    QTest::newRow("Enter in the name box")
        << "2.2.2.2:20"
        << "Renamed" << Confirm::EnterInSname << ServerEntry{"2.2.2.2", "20", "Renamed"} << false;
    QTest::newRow("first of two addresses")
        << "1.2.3.4:80 5.6.7.8:90"
        << "Bravo" << Confirm::UpdateButton << ServerEntry{"1.2.3.4", "80", "Bravo"} << false;
    QTest::newRow("the address as found, not as typed")
        << "server 1.2.3.4:80 (main)"
        << "Bravo" << Confirm::EnterInIp << ServerEntry{"1.2.3.4", "80", "Bravo"} << false;
    // An empty name is accepted; only the address is checked.
    QTest::newRow("empty name") << "2.2.2.2:20"
                                << "" << Confirm::UpdateButton << ServerEntry{"2.2.2.2", "20", ""}
                                << false;
    // The row's own unchanged address is not a duplicate: it replaces the row, shows no message
    // and still enables undo.
    QTest::newRow("unchanged still replaces") << "2.2.2.2:20"
                                              << "Bravo" << Confirm::UpdateButton << same << false;
    // A six-digit port, an empty fourth group and an empty box all fail the address format.
    QTest::newRow("six-digit port") << "1.2.3.4:123456"
                                    << "New" << Confirm::UpdateButton << same << true;
    QTest::newRow("empty fourth group") << "1.2.3.:80"
                                        << "New" << Confirm::EnterInIp << same << true;
    QTest::newRow("empty address box") << ""
                                       << "New" << Confirm::EnterInSname << same << true;
}

void EditDialogTest::confirming() {
    QFETCH(QString, ip);
    QFETCH(QString, name);
    QFETCH(Confirm, how);
    QFETCH(ServerEntry, row2);
    QFETCH(bool, invalid);
    MainWindowFixture f;
    f.loadFavourites({kAlpha, kBravo, kCharlie});
    // Held in a QPointer because a successful confirm destroys the dialog and a raw pointer would
    // then dangle.
    QPointer<EditDialog> dialog = doubleClickRow(f, 2);
    QVERIFY(dialog);
    dialog->ip()->setText(ip);
    dialog->sname()->setText(name);

    switch (how) {
    case Confirm::UpdateButton:
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        break;
    case Confirm::EnterInIp:
        QTest::keyClick(dialog->ip(), Qt::Key_Return);
        break;
    case Confirm::EnterInSname:
        // Key_Enter here and Key_Return in the address box, so both keys confirm.
        QTest::keyClick(dialog->sname(), Qt::Key_Enter);
        break;
    }

    QCOMPARE(f.rows(), (ServerEntries{kAlpha, row2, kCharlie}));
    // A refusal shows exactly one OK warning and leaves everything as typed: the dialog open with
    // both texts, the window busy and undo still off.
    if (invalid) {
        QCOMPARE(f.dialogs->shown.size(), 1);
        const ScriptedDialogs::Shown &box = f.dialogs->shown.first();
        QCOMPARE(box.text, kInvalid);
        QCOMPARE(box.title, QStringLiteral("Invalid Entry:"));
        QCOMPARE(box.icon, UserDialogs::Icon::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->ip()->text(), ip);
        QCOMPARE(dialog->sname()->text(), name);
        QVERIFY(f.window->isBusy());
        QVERIFY(!f.window->undoafier()->isEnabled());
    } else {
        QCOMPARE(f.dialogs->shown.size(), 0);
        // QTRY_VERIFY keeps the event loop running until the QPointer turns null, which lets a
        // deferred deletion of the dialog complete.
        QTRY_VERIFY(!dialog);
        QVERIFY(!f.window->isBusy());
        // A successful change is one undoable step with nothing to redo.
        QVERIFY(f.window->undoafier()->isEnabled());
        QVERIFY(!f.window->redoafier()->isEnabled());
    }
}

// A rename with the address unchanged must keep the row in place and selected; undo and redo each
// swap the name back as a single step.
void EditDialogTest::nameOnlyChangeKeepsThePlaceAndOneUndoBringsTheOldNameBack() {
    MainWindowFixture f;
    f.loadFavourites({kAlpha, kBravo, kCharlie});
    EditDialog *dialog = doubleClickRow(f, 2);
    QVERIFY(dialog);
    dialog->sname()->setText(QStringLiteral("Bravo, renamed"));
    dialog->okButton()->click();

    const ServerEntry renamed{"2.2.2.2", "20", "Bravo, renamed"};
    QCOMPARE(f.rows(), (ServerEntries{kAlpha, renamed, kCharlie}));
    // The edited row is still the chosen one.
    QCOMPARE(f.window->selectedCount(), 1);
    QCOMPARE(f.window->selectedRow(), 1);

    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), (ServerEntries{kAlpha, kBravo, kCharlie}));
    f.window->redoafier()->trigger();
    QCOMPARE(f.rows(), (ServerEntries{kAlpha, renamed, kCharlie}));
}

void EditDialogTest::duplicateMessage_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("Cancel keeps the dialog") << QMessageBox::Cancel << true;
    QTest::newRow("OK closes it unchanged") << QMessageBox::Ok << false;
}

void EditDialogTest::duplicateMessage() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, staysOpen);
    MainWindowFixture f;
    f.loadFavourites({kAlpha, kBravo, kCharlie});
    QPointer<EditDialog> dialog = doubleClickRow(f, 2);
    QVERIFY(dialog);
    // Row 3's address and port, typed differently around them.
    dialog->ip()->setText(QStringLiteral("at 3.3.3.3:30!"));
    dialog->sname()->setText(QStringLiteral("Typed"));
    // Queued before the click so ScriptedDialogs returns it for the duplicate warning.
    f.dialogs->answers.enqueue(answer);
    dialog->okButton()->click();

    QCOMPARE(f.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown &box = f.dialogs->shown.first();
    QCOMPARE(box.text, kSame);
    QCOMPARE(box.title, QStringLiteral("Warning:"));
    QCOMPARE(box.icon, UserDialogs::Icon::Warning);
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);

    // Whatever the answer, no row changes and nothing is put on the undo stack.
    QCOMPARE(f.rows(), (ServerEntries{kAlpha, kBravo, kCharlie}));
    QVERIFY(!f.window->undoafier()->isEnabled());
    if (staysOpen) {
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->ip()->text(), QStringLiteral("at 3.3.3.3:30!"));
        QCOMPARE(dialog->sname()->text(), QStringLiteral("Typed"));
        QVERIFY(f.window->isBusy());
    } else {
        QTRY_VERIFY(!dialog);
        QVERIFY(!f.window->isBusy());
    }
}

void EditDialogTest::everyWayOutEnablesTheMainWindow_data() {
    QTest::addColumn<WayOut>("way");
    QTest::newRow("Cancel") << WayOut::CancelButton;
    QTest::newRow("close box") << WayOut::CloseBox;
    QTest::newRow("Escape") << WayOut::Escape;
    QTest::newRow("main window closing") << WayOut::MainWindowCloses;
}

void EditDialogTest::everyWayOutEnablesTheMainWindow() {
    QFETCH(WayOut, way);
    MainWindowFixture f;
    f.loadFavourites({kAlpha, kBravo});
    QPointer<EditDialog> dialog = doubleClickRow(f, 1);
    QVERIFY(dialog);
    // An unconfirmed address is typed so every way out is shown to discard it.
    dialog->ip()->setText(QStringLiteral("9.9.9.9:99"));
    QVERIFY(f.window->isBusy());

    switch (way) {
    case WayOut::CancelButton:
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        break;
    case WayOut::CloseBox:
        dialog->close();
        break;
    case WayOut::Escape:
        QTest::keyClick(dialog->ip(), Qt::Key_Escape);
        break;
    case WayOut::MainWindowCloses:
        // No is queued as the answer to a message box the close may show, and close() must
        // succeed, taking the open dialog with it.
        f.dialogs->answers.enqueue(QMessageBox::No);
        QVERIFY(f.window->close());
        break;
    }

    // Each way out destroys the dialog, clears busy, keeps both rows as loaded and leaves undo
    // off.
    QTRY_VERIFY(!dialog);
    QVERIFY(!f.window->isBusy());
    QCOMPARE(f.rows(), (ServerEntries{kAlpha, kBravo}));
    QVERIFY(!f.window->undoafier()->isEnabled());
}

// Loading takes addresses as they come; the dialog shows such a row whole
// but will not store it back until the box holds a real address.
void EditDialogTest::rowWithoutAnAddressIsShownWholeButCannotBeConfirmed() {
    MainWindowFixture f;
    // A host name instead of a numeric address: loaded as is and shown as host:port, but refused
    // with the invalid-address message even when only the name changed.
    const ServerEntry named{"play.example-server.net", "27015", "By name"};
    f.loadFavourites({named});
    // A raw pointer is enough here because the refused confirm leaves the dialog alive.
    EditDialog *dialog = doubleClickRow(f, 1);
    QVERIFY(dialog);
    QCOMPARE(dialog->ip()->text(), QStringLiteral("play.example-server.net:27015"));
    dialog->sname()->setText(QStringLiteral("New name"));
    dialog->okButton()->click();
    QCOMPARE(f.dialogs->texts(), QStringList{kInvalid});
    QCOMPARE(f.rows(), ServerEntries{named});
    QVERIFY(dialog->isVisible());
}

void EditDialogTest::lineBreaksInTheNameBecomeSpaces() {
    MainWindowFixture f;
    // Loaded empty, so the only row is the one appended below.
    f.loadFavourites({});
    // A list file can bring in a name with a lone LF.
    appendEntry(*f.window->model(), {"1.2.3.4", "80", "two\nlines\r"});
    EditDialog *dialog = doubleClickRow(f, 1);
    QVERIFY(dialog);
    QCOMPARE(dialog->sname()->text(), QStringLiteral("two lines "));
    dialog->okButton()->click();
    QCOMPARE(f.rows(), (ServerEntries{{"1.2.3.4", "80", "two lines "}}));
}

void EditDialogTest::unwritableUndoBufferKeepsTheDialogOpen() {
    MainWindowFixture f;
    f.loadFavourites({kAlpha});
    // A directory named undofile.fud takes the undo file's place, so writing the undo buffer must
    // fail.
    QFile::remove(f.folder.file(QStringLiteral("undofile.fud")));
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("undofile.fud")));
    EditDialog *dialog = doubleClickRow(f, 1);
    QVERIFY(dialog);
    dialog->sname()->setText(QStringLiteral("New name"));
    dialog->okButton()->click();

    // The failure shows one warning; the row, the typed name, the open dialog and the busy state
    // all stay as they were before the click.
    QCOMPARE(f.dialogs->shown.size(), 1);
    QCOMPARE(f.dialogs->shown.first().icon, UserDialogs::Icon::Warning);
    QCOMPARE(f.rows(), ServerEntries{kAlpha});
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->sname()->text(), QStringLiteral("New name"));
    QVERIFY(f.window->isBusy());
}

QTEST_MAIN(EditDialogTest)
#include "tst_editdialog.moc"
