// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripteddialogs.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Registers ServerEntries as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(ServerEntries)

// The edit dialog on its own: a bare list, undo buffer and scripted dialogs.
// It edits the row it was opened for and tells its window what it did.
namespace {

// Three rows that differ in address, port and name; every table row starts from this list, so an
// edit shows up as exactly one changed position.
const ServerEntry kAlpha{QStringLiteral("1.1.1.1"), QStringLiteral("1"), QStringLiteral("Alpha")};
const ServerEntry kBravo{QStringLiteral("2.2.2.2"), QStringLiteral("2"), QStringLiteral("Bravo")};
const ServerEntry kCharlie{QStringLiteral("3.3.3.3"), QStringLiteral("3"),
                           QStringLiteral("Charlie")};

} // namespace

class EditRowTest : public QObject {
    Q_OBJECT
private slots:
    void editsTheRowItWasOpenedFor_data();
    void editsTheRowItWasOpenedFor();
};

// Each row gives the row opened, the text typed as address:port, whether Cancel is pressed, the
// list expected after, the indexes expected from rowReplaced and the number of message boxes
// expected.
void EditRowTest::editsTheRowItWasOpenedFor_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<ServerEntries>("after");
    QTest::addColumn<QList<int>>("replaced");
    QTest::addColumn<int>("messages");

    const ServerEntry changed{QStringLiteral("9.9.9.9"), QStringLiteral("99"),
                              QStringLiteral("Changed")};
    QTest::newRow("first row") << 0 << QStringLiteral("9.9.9.9:99") << false
                               << ServerEntries{changed, kBravo, kCharlie} << QList<int>{0} << 0;
    // Index 2 is the last of the three rows, so this row checks the upper end of the range.
    QTest::newRow("last row") << 2 << QStringLiteral("9.9.9.9:99") << false
                              << ServerEntries{kAlpha, kBravo, changed} << QList<int>{2} << 0;
    QTest::newRow("cancelled") << 1 << QStringLiteral("9.9.9.9:99") << true
                               << ServerEntries{kAlpha, kBravo, kCharlie} << QList<int>{} << 0;
    // Another row's address: the user is told, and answers OK, which closes
    // the dialog without a change.
    QTest::newRow("another row's address")
        << 1 << QStringLiteral("3.3.3.3:3") << false << ServerEntries{kAlpha, kBravo, kCharlie}
        << QList<int>{} << 1;
}

void EditRowTest::editsTheRowItWasOpenedFor() {
    QFETCH(int, row);
    QFETCH(QString, ip);
    QFETCH(bool, cancel);
    QFETCH(ServerEntries, after);
    QFETCH(QList<int>, replaced);
    QFETCH(int, messages);

    // The undo buffer keeps its file in this temporary folder, which is removed when dir goes out
    // of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ServerListModel list;
    list.appendEntries({kAlpha, kBravo, kCharlie});
    ScriptedDialogs dialogs;
    // One Ok is queued up front; only the row with another row's address uses it, and the messages
    // column checks how many boxes were shown.
    dialogs.answers.enqueue(QMessageBox::Ok);
    QWidget window;
    UndoBuffer undo(list, dialogs, &window);
    undo.startFrom(dir.filePath(QStringLiteral("undofile.fud")));

    ListCommands commands(list, undo);
    // The dialog is parented to window, so window deletes it; the test never does.
    auto *dialog = new EditDialog(commands, dialogs, &window);
    QList<int> heardReplaced;
    int heardClosed = 0;
    connect(dialog, &EditDialog::rowReplaced, this, [&](int index) { heardReplaced << index; });
    connect(dialog, &EditDialog::closed, this, [&] { ++heardClosed; });
    dialog->openFor(row);
    QCOMPARE(dialog->row(), row);
    const ServerEntry opened = list.entries().at(row);
    QCOMPARE(dialog->ip()->text(), opened.address + u':' + opened.port);

    dialog->ip()->setText(ip);
    dialog->sname()->setText(QStringLiteral("Changed"));
    if (cancel)
        dialog->cancelButton()->click();
    else
        dialog->okButton()->click();

    QCOMPARE(list.entries(), after);
    QCOMPARE(heardReplaced, replaced);
    QCOMPARE(dialogs.shown.size(), messages);
    // Every way out here closes the dialog, and says so once.
    QCOMPARE(heardClosed, 1);
    QVERIFY(!dialog->isVisible());
    // An undo step exists only when a row was replaced, so the cancelled edit and the refused
    // duplicate leave nothing to undo.
    QCOMPARE(undo.canUndo(), !replaced.isEmpty());
}

QTEST_MAIN(EditRowTest)
#include "tst_editrow.moc"
