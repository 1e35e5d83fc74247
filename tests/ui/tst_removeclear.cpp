// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

// Registers ServerEntries with Qt's meta-type system so a value of it can be held in a QVariant.
Q_DECLARE_METATYPE(ServerEntries)

namespace {

ServerEntry row(int n) {
    return {QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("2701%1").arg(n),
            QStringLiteral("Server %1").arg(n)};
}

// A loaded main window whose list holds rows 1 to `count`.
void loadRows(MainWindowFixture &f, int count) {
    // Rows are numbered from 1, as row(n) numbers them. A count of 0 loads an empty list.
    ServerEntries rows;
    for (int n = 1; n <= count; ++n)
        rows.append(row(n));
    f.loadFavourites(rows);
    // A failure here only returns from loadRows, and the calling test still goes on.
    QCOMPARE(f.window->model()->entryCount(), count);
}

void select(MainWindowFixture &f, const QList<int> &rows) {
    // The selection is cleared first, so each call sets the whole selection. For example,
    // select(f, {2, 4}) selects model rows 1 and 3, which hold row(2) and row(4).
    f.window->favs()->selectionModel()->clearSelection();
    for (int n : rows)
        f.window->favs()->selectionModel()->select(f.window->model()->index(n - 1, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
}

} // namespace

class RemoveClearTest : public QObject {
    Q_OBJECT
private slots:
    void removeTakesOutExactlyTheSelectedRows_data();
    void removeTakesOutExactlyTheSelectedRows();
    void removeWithNothingSelectedStillTakesASnapshot();
    void deleteKeyRemovesOnceWhenReleasedInTheListOnly();
    void clearAsksFirstAndCancelChangesNothing();
    void clearOnAnEmptyListStillAsks();
    void removeAndClearCanBeUndoneAndRedone();
    void unwritableUndoBufferLeavesTheListAlone();
    void undoBufferChangedFromOutside_data();
    void undoBufferChangedFromOutside();
};

// "selected" lists the 1-based rows to select. "left" lists the rows expected to remain, in their
// order.
void RemoveClearTest::removeTakesOutExactlyTheSelectedRows_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("left");
    QTest::newRow("rows 2 and 4 of five") << QList<int>{2, 4} << QList<int>{1, 3, 5};
    QTest::newRow("every row") << QList<int>{1, 2, 3, 4, 5} << QList<int>{};
    QTest::newRow("first and last") << QList<int>{1, 5} << QList<int>{2, 3, 4};
}

void RemoveClearTest::removeTakesOutExactlyTheSelectedRows() {
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, left);
    MainWindowFixture f;
    loadRows(f, 5);
    select(f, selected);
    // The remover is clicked through the UI rather than by calling removeSelected, so the button's
    // wiring is tested as well.
    QTest::mouseClick(f.control<QPushButton>("remover"), Qt::LeftButton);
    ServerEntries expected;
    for (int n : left)
        expected.append(row(n));
    // Rebuilding the expected list from row(n) checks the order and all three fields of every row
    // that is left.
    QCOMPARE(f.rows(), expected);
    // Remove asks no question.
    QVERIFY(f.dialogs->shown.isEmpty());
}

void RemoveClearTest::removeWithNothingSelectedStillTakesASnapshot() {
    MainWindowFixture f;
    loadRows(f, 3);
    QVERIFY(!f.window->undoafier()->isEnabled());
    // Even with no row selected, removeSelected records a snapshot. Undo turns on, though the list
    // keeps its three rows.
    f.window->removeSelected();
    QCOMPARE(f.rows().size(), 3);
    QVERIFY(f.window->undoafier()->isEnabled());
    // Redo stays off after a fresh change.
    QVERIFY(!f.window->redoafier()->isEnabled());
    // Undoing that snapshot brings back the same three rows.
    f.window->undoafier()->trigger();
    QCOMPARE(f.rows().size(), 3);
}

void RemoveClearTest::deleteKeyRemovesOnceWhenReleasedInTheListOnly() {
    MainWindowFixture f;
    loadRows(f, 3);
    select(f, {2});
    // Delete in the paste box edits the text, never the list.
    f.window->tbox()->setPlainText("abc");
    // With the cursor at the start, Delete takes the "a" and leaves "bc".
    f.window->tbox()->moveCursor(QTextCursor::Start);
    QTest::keyClick(f.window->tbox(), Qt::Key_Delete);
    QCOMPARE(f.window->tbox()->toPlainText(), QStringLiteral("bc"));
    QCOMPARE(f.rows().size(), 3);

    // Held down: the repeats remove nothing, the release removes once.
    QTest::keyPress(f.window->favs(), Qt::Key_Delete);
    QCOMPARE(f.rows().size(), 3);
    // The last argument marks this release as an auto-repeat, as a held key sends it. It must
    // remove nothing.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(f.window->favs(), &repeat);
    QCOMPARE(f.rows().size(), 3);
    // A release with Shift held still removes. Of rows 1 to 3, only the selected row 2 goes.
    QTest::keyRelease(f.window->favs(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(f.rows(), (ServerEntries{row(1), row(3)}));
}

void RemoveClearTest::clearAsksFirstAndCancelChangesNothing() {
    MainWindowFixture f;
    loadRows(f, 2);
    // The buffer's bytes are kept so the test can show that Cancel writes nothing to the file.
    const QByteArray buffer = f.folder.read("undofile.fud");
    // The scripted dialogs answer the next question with Cancel.
    f.dialogs->answers.enqueue(QMessageBox::Cancel);
    QTest::mouseClick(f.control<QPushButton>("clearificater"), Qt::LeftButton);
    QCOMPARE(f.dialogs->shown.size(), 1);
    const auto &box = f.dialogs->shown[0];
    QCOMPARE(box.text, QStringLiteral("Are you sure? This can be undone."));
    QCOMPARE(box.title, QStringLiteral("WARNING!"));
    QCOMPARE(box.icon, UserDialogs::Icon::Warning);
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(f.rows().size(), 2);
    // The file is byte for byte as before, and neither Undo nor Redo is turned on.
    QCOMPARE(f.folder.read("undofile.fud"), buffer);
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(!f.window->redoafier()->isEnabled());
}

void RemoveClearTest::clearOnAnEmptyListStillAsks() {
    MainWindowFixture f;
    // The list is empty, yet Clear below still asks first and still records a snapshot.
    loadRows(f, 0);
    f.dialogs->answers.enqueue(QMessageBox::Ok);
    f.window->clearList();
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(f.window->undoafier()->isEnabled());
    // A snapshot of an empty list is just the header line and the end line, each ending in CR LF.
    QCOMPARE(f.folder.read("undofile.fud"), QByteArray("*Undo buffer\r\n@End of file\r\n"));
}

void RemoveClearTest::removeAndClearCanBeUndoneAndRedone() {
    MainWindowFixture f;
    loadRows(f, 5);
    const ServerEntries all = f.rows();
    select(f, {2, 4});
    f.window->removeSelected();
    const ServerEntries reduced = f.rows();
    // Undo after a remove brings back all five rows.
    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), all);
    f.window->redoafier()->trigger();
    QCOMPARE(f.rows(), reduced);

    f.dialogs->answers.enqueue(QMessageBox::Ok);
    // Clear runs after the Redo, so the snapshot it takes is the reduced list. Undo then returns
    // that list, not all five rows.
    f.window->clearList();
    QCOMPARE(f.rows(), ServerEntries{});
    f.window->undoafier()->trigger();
    QCOMPARE(f.rows(), reduced);
    f.window->redoafier()->trigger();
    QCOMPARE(f.rows(), ServerEntries{});
}

void RemoveClearTest::unwritableUndoBufferLeavesTheListAlone() {
    MainWindowFixture f;
    loadRows(f, 3);
    // The undo file now sits in a folder that does not exist, so writing a snapshot fails.
    f.window->undoBuffer()->startFrom(f.folder.file("no such folder/undofile.fud"));
    select(f, {1});
    f.window->removeSelected();
    // When the snapshot cannot be written, the list is left as it was. One dialog is shown, and it
    // names the undo file.
    QCOMPARE(f.rows().size(), 3);
    QCOMPARE(f.dialogs->shown.size(), 1);
    QVERIFY(f.dialogs->shown[0].text.contains(QStringLiteral("undofile.fud")));
    QVERIFY(!f.window->undoafier()->isEnabled());

    // The Ok is for Clear's question. The shown list then grows from 1 to 3: the question and one
    // more dialog. The list still keeps its three rows.
    f.dialogs->answers.enqueue(QMessageBox::Ok);
    f.window->clearList();
    QCOMPARE(f.rows().size(), 3);
    QCOMPARE(f.dialogs->shown.size(), 3);
}

// "buffer" holds the bytes written over the undo file after a remove. "warned" says whether a
// dialog is expected.
void RemoveClearTest::undoBufferChangedFromOutside_data() {
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<bool>("warned");
    // Not an undo buffer: the list stays, and nothing needs saying.
    QTest::newRow("first line not *U") << QByteArray("something else\r\n") << false;
    // Half a list would be worse than none: the list stays, and the user is
    // told.
    QTest::newRow("cut short") << QByteArray("*Undo buffer\r\n{\r\n1.2.3.4\r\n") << true;
}

void RemoveClearTest::undoBufferChangedFromOutside() {
    QFETCH(QByteArray, buffer);
    QFETCH(bool, warned);
    MainWindowFixture f;
    loadRows(f, 3);
    select(f, {1});
    f.window->removeSelected();
    const ServerEntries reduced = f.rows();
    // The file is overwritten between the remove and the Undo, so Undo reads the replaced bytes.
    f.folder.write("undofile.fud", buffer);
    f.window->undoafier()->trigger();
    // The Undo fails: the reduced list stays, Undo turns off and Redo turns on.
    QCOMPARE(f.rows(), reduced);
    QVERIFY(!f.window->undoafier()->isEnabled());
    QVERIFY(f.window->redoafier()->isEnabled());
    QCOMPARE(f.dialogs->shown.size(), warned ? 1 : 0);
    if (warned)
        QVERIFY(f.dialogs->shown[0].text.contains(QStringLiteral("undofile.fud")));
    // Redo gives back the list Undo recorded.
    f.window->redoafier()->trigger();
    QCOMPARE(f.rows(), reduced);
}

// QTEST_MAIN provides main, which runs each private slot in turn. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(RemoveClearTest)
#include "tst_removeclear.moc"
