// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/undofile.h"
#include "listrows.h"
#include "scripteddialogs.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Registers ServerEntries with Qt's meta-type system so values of it can be held in a QVariant, as
// QTest does with its data and comparisons.
Q_DECLARE_METATYPE(ServerEntries)

// The undo buffer on its own: a bare list, scripted dialogs and a window to
// parent its messages, without a main window around it.
namespace {

ServerEntry row(int n) {
    return {QStringLiteral("10.0.0.%1").arg(n), QStringLiteral("27015"),
            QStringLiteral("Server %1").arg(n)};
}

// What a spy on canUndoChanged or canRedoChanged saw, in order.
QList<bool> seen(const QSignalSpy &spy) {
    // Each record in the spy is the argument list of one emission; its first argument is read as a
    // bool, keeping the order in which the signals fired.
    QList<bool> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments.at(0).toBool());
    return values;
}

} // namespace

class UndoBufferTest : public QObject {
    Q_OBJECT
private slots:
    void stateFollowsEachStep_data();
    void stateFollowsEachStep();
    void unwritableFileChangesNothingAndSaysWhy();
    void loadedListIsTheFirstSnapshot_data();
    void loadedListIsTheFirstSnapshot();
};

// Each row expects every value emitted, in order, not only the end state; for "cur" the change
// makes Undo true, the undo makes Undo false and Redo true, and the redo makes Undo true and Redo
// false, so the list is back to 2 rows.
void UndoBufferTest::stateFollowsEachStep_data() {
    // Steps, one letter each: c changes the list (a row is added after
    // prepundo), u undoes, r redoes, s starts over from the same file.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QList<bool>>("undoSignals");
    QTest::addColumn<QList<bool>>("redoSignals");

    // With no steps nothing is emitted and the list keeps its one starting row.
    QTest::newRow("nothing yet") << QStringLiteral("") << 1 << QList<bool>{} << QList<bool>{};
    QTest::newRow("a change") << QStringLiteral("c") << 2 << QList<bool>{true} << QList<bool>{};
    // A second change keeps Undo as it is: nothing new to say.
    QTest::newRow("two changes") << QStringLiteral("cc") << 3 << QList<bool>{true} << QList<bool>{};
    QTest::newRow("undo") << QStringLiteral("cu") << 1 << QList<bool>{true, false}
                          << QList<bool>{true};
    QTest::newRow("undo, redo") << QStringLiteral("cur") << 2 << QList<bool>{true, false, true}
                                << QList<bool>{true, false};
    // One step only: after two changes, Undo goes back one of them.
    QTest::newRow("two changes, undo")
        << QStringLiteral("ccu") << 2 << QList<bool>{true, false} << QList<bool>{true};
    QTest::newRow("undo, then a change")
        << QStringLiteral("cuc") << 2 << QList<bool>{true, false, true} << QList<bool>{true, false};
    // Starting over after a change drops Undo (true, then false) but keeps the added row, so 2
    // rows remain; Redo was never available, so it is never signalled.
    QTest::newRow("start over after a change")
        << QStringLiteral("cs") << 2 << QList<bool>{true, false} << QList<bool>{};
    // The undo leaves 1 row and makes Redo available; starting over then clears both, so each spy
    // ends on false.
    QTest::newRow("start over after an undo")
        << QStringLiteral("cus") << 1 << QList<bool>{true, false} << QList<bool>{true, false};
}

void UndoBufferTest::stateFollowsEachStep() {
    QFETCH(QString, steps);
    QFETCH(int, rowsAfter);
    QFETCH(QList<bool>, undoSignals);
    QFETCH(QList<bool>, redoSignals);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ServerListModel list;
    appendEntry(list, row(1));
    ScriptedDialogs dialogs;
    QWidget window;
    UndoBuffer buffer(list, dialogs, &window);
    QCOMPARE(buffer.parent(), &window);
    // The spies are attached before startFrom, so anything it emitted would be recorded; the empty
    // lists of "nothing yet" show that a first start emits nothing.
    QSignalSpy undoSpy(&buffer, &UndoBuffer::canUndoChanged);
    QSignalSpy redoSpy(&buffer, &UndoBuffer::canRedoChanged);
    buffer.startFrom(dir.filePath(QStringLiteral("undofile.fud")));

    // Numbering starts at 2 because row 1 is already in the list, so each change appends a row
    // unlike any before it.
    int next = 2;
    for (const QChar step : steps) {
        if (step == u'c') {
            // The snapshot is taken before the list changes, and prepundo must succeed here
            // because the path lies in an existing folder.
            QVERIFY(buffer.prepundo());
            appendEntry(list, row(next++));
        } else if (step == u'u') {
            buffer.undo();
        } else if (step == u'r') {
            buffer.redo();
        } else if (step == u's') {
            // Starting over reuses the buffer's own path, so the same file is taken up again.
            buffer.startFrom(buffer.path());
        }
    }

    QCOMPARE(list.entryCount(), rowsAfter);
    QCOMPARE(seen(undoSpy), undoSignals);
    QCOMPARE(seen(redoSpy), redoSignals);
    // The last signal of each kind is the state the buffer holds.
    QCOMPARE(buffer.canUndo(), undoSignals.isEmpty() ? false : undoSignals.last());
    QCOMPARE(buffer.canRedo(), redoSignals.isEmpty() ? false : redoSignals.last());
    // None of these steps may raise a dialog.
    QCOMPARE(dialogs.shown.size(), 0);
}

void UndoBufferTest::unwritableFileChangesNothingAndSaysWhy() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ServerListModel list;
    appendEntry(list, row(1));
    ScriptedDialogs dialogs;
    QWidget window;
    UndoBuffer buffer(list, dialogs, &window);
    QSignalSpy undoSpy(&buffer, &UndoBuffer::canUndoChanged);
    QSignalSpy redoSpy(&buffer, &UndoBuffer::canRedoChanged);
    // The folder does not exist inside the temporary directory, so nothing can be written to this
    // path.
    buffer.startFrom(dir.filePath(QStringLiteral("no such folder/undofile.fud")));

    // A failed snapshot returns false, leaves Undo off, emits nothing and shows exactly one
    // warning that names the file.
    QVERIFY(!buffer.prepundo());
    QVERIFY(!buffer.canUndo());
    QCOMPARE(undoSpy.size(), 0);
    QCOMPARE(redoSpy.size(), 0);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].icon, UserDialogs::Icon::Warning);
    QVERIFY(dialogs.shown[0].text.contains(QStringLiteral("undofile.fud")));
}

void UndoBufferTest::loadedListIsTheFirstSnapshot_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("written");
    // The written column is what startFromLoaded should return: true where the file can be
    // created, false where its folder is missing.
    QTest::newRow("game folder") << "undofile.fud" << true;
    QTest::newRow("no such folder") << "no such folder/undofile.fud" << false;
}

void UndoBufferTest::loadedListIsTheFirstSnapshot() {
    QFETCH(QString, file);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    ServerListModel list;
    appendEntry(list, row(1));
    appendEntry(list, row(2));
    ScriptedDialogs dialogs;
    QWidget window;
    UndoBuffer buffer(list, dialogs, &window);
    QSignalSpy undoSpy(&buffer, &UndoBuffer::canUndoChanged);
    QSignalSpy redoSpy(&buffer, &UndoBuffer::canRedoChanged);

    QCOMPARE(buffer.startFromLoaded(path), written);

    // Nothing to undo after a load, whether the snapshot was written or not.
    QCOMPARE(buffer.path(), path);
    QVERIFY(!buffer.canUndo());
    QVERIFY(!buffer.canRedo());
    QCOMPARE(undoSpy.size(), 0);
    QCOMPARE(redoSpy.size(), 0);
    // The loaded list is left as it was, whether the snapshot was written or not.
    QCOMPARE(list.entries(), (ServerEntries{row(1), row(2)}));
    if (written) {
        FileResult error;
        // The FileResult tests true when the read succeeded, and the undo section must be found,
        // complete and equal to the list.
        const UndoFile::Section section = UndoFile::readUndo(path, &error);
        QVERIFY(error);
        QVERIFY(section.found && section.complete);
        QCOMPARE(section.entries, list.entries());
        QCOMPARE(dialogs.shown.size(), 0);
    } else {
        QCOMPARE(dialogs.shown.size(), 1);
        const ScriptedDialogs::Shown &warning = dialogs.shown[0];
        QCOMPARE(warning.icon, UserDialogs::Icon::Warning);
        // The load's own words, then the file and the system's reason.
        QVERIFY2(warning.text.startsWith(
                     QStringLiteral("The undo buffer could not be written. Your favourites are "
                                    "loaded, but changes to the list cannot be made until it "
                                    "can be.\n\n") +
                     QDir::toNativeSeparators(path) + QLatin1Char('\n')),
                 qPrintable(warning.text));
        // A failed load leaves no file behind.
        QVERIFY(!QFileInfo::exists(path));
    }
}

// QTEST_MAIN supplies main, and the moc include is needed because this Q_OBJECT class is declared
// in this file.
QTEST_MAIN(UndoBufferTest)
#include "tst_undobuffer.moc"
