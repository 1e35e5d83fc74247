// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/serverlist/finderwalk.h"
#include "listrows.h"
#include "scripteddialogs.h"
#include "ui/serverlist/finder.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// The finder on its own: a bare list, undo buffer and scripted dialogs, and
// what it tells the window it works for.
namespace {

// Name that every row the finder adds carries; each added row's name is checked against it.
const QString kAdded = QStringLiteral("Added by The Tallowmere");

// A finder with everything it works with, recording its signals in order.
struct Bench {
    // Each Bench has its own temporary folder for the undo file, and the folder is removed with
    // the Bench.
    QTemporaryDir dir;
    ServerListModel list;
    ScriptedDialogs dialogs;
    QWidget window;
    // Members are built in the order they are declared. The list, dialogs and window must exist
    // before the undo buffer takes them, and the undo buffer and commands before the finder;
    // moving a line above what it uses would hand it an unbuilt object.
    UndoBuffer undo{list, dialogs, &window};
    ListCommands commands{list, undo};
    Finder finder{commands, dialogs, &window};
    // Names of the finder's signals in the order they arrived; the tests compare the whole list.
    QStringList heard;

    // The undo file name is relative to the temporary folder, so a name inside a missing subfolder
    // gives a path that cannot be written.
    explicit Bench(const QString &undoFile = QStringLiteral("undofile.fud")) {
        undo.startFrom(dir.filePath(undoFile));
        QObject::connect(&finder, &Finder::started, [this] { heard << QStringLiteral("started"); });
        QObject::connect(&finder, &Finder::scanFinished,
                         [this] { heard << QStringLiteral("scanFinished"); });
        QObject::connect(&finder, &Finder::failed, [this] { heard << QStringLiteral("failed"); });
        // The closing flag is kept in the recorded text, so a row can tell a plain end from an end
        // while closing.
        QObject::connect(&finder, &Finder::finished, [this](bool closing) {
            heard << (closing ? QStringLiteral("finished closing") : QStringLiteral("finished"));
        });
    }
};

} // namespace

class FinderRunTest : public QObject {
    Q_OBJECT
private slots:
    void signalsOfARun_data();
    void signalsOfARun();
    void unwritableUndoBufferFailsTheRun();
};

void FinderRunTest::signalsOfARun_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<QStringList>("messages");

    // A run that ends normally: started, then scanFinished, then finished, with no failed between
    // them.
    const QStringList worked{"started", "scanFinished", "finished"};
    QTest::newRow("empty text: no run at all")
        << QString() << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("two new addresses")
        << QStringLiteral("a 1.2.3.4:80 b 5.6.7.8:90") << QStringList{"1.2.3.4:80", "5.6.7.8:90"}
        << worked << QStringList{};
    QTest::newRow("the listed one is skipped")
        << QStringLiteral("9.9.9.9:1 1.2.3.4:80") << QStringList{"1.2.3.4:80"} << worked
        << QStringList{};
    QTest::newRow("nothing new") << QStringLiteral("no address here") << QStringList{} << worked
                                 << QStringList{};
    // One character over the limit: the scan still finishes, then failed comes before finished,
    // and one dialog is shown.
    QTest::newRow("over the limit") << QString(FinderWalk::kMaxText + 1, u'x') << QStringList{}
                                    << QStringList{"started", "scanFinished", "failed", "finished"}
                                    << QStringList{"Too much text! Probably..."};
}

void FinderRunTest::signalsOfARun() {
    QFETCH(QString, text);
    QFETCH(QStringList, added);
    QFETCH(QStringList, heard);
    QFETCH(QStringList, messages);

    Bench bench;
    // The list's one existing row; rows from index 1 on are the ones the run added.
    appendEntry(bench.list,
                {QStringLiteral("9.9.9.9"), QStringLiteral("1"), QStringLiteral("Old")});
    bench.finder.run(text);
    // The event loop is turned until the run is over; a run that never ends fails here.
    QVERIFY(QTest::qWaitFor([&] { return !bench.finder.isRunning(); }));

    QStringList rows;
    for (int row = 1; row < bench.list.entryCount(); ++row) {
        const ServerEntry entry = bench.list.entryAt(row);
        QCOMPARE(entry.name, kAdded);
        rows << entry.address + u':' + entry.port;
    }
    QCOMPARE(rows, added);
    QCOMPARE(bench.heard, heard);
    QCOMPARE(bench.dialogs.texts(), messages);
    // A run leaves exactly one step to undo, whatever it added.
    QCOMPARE(bench.undo.canUndo(), !added.isEmpty());
    // The progress window may never have been made; if it was, it must be hidden once the run
    // ends.
    QVERIFY(!bench.finder.progr() || !bench.finder.progr()->isVisible());
}

void FinderRunTest::unwritableUndoBufferFailsTheRun() {
    // This subfolder does not exist in the temporary folder, so the undo file cannot be written
    // there.
    Bench bench(QStringLiteral("no such folder/undofile.fud"));
    bench.finder.run(QStringLiteral("1.2.3.4:80 5.6.7.8:90"));
    QVERIFY(QTest::qWaitFor([&] { return !bench.finder.isRunning(); }));

    // No Old row is listed here, so a count of 0 means the run added nothing.
    QCOMPARE(bench.list.entryCount(), 0);
    QCOMPARE(bench.heard, (QStringList{"started", "scanFinished", "failed", "finished"}));
    // Two dialogs in order: the first names the undo file, and the second has the same text as the
    // over-limit row.
    QCOMPARE(bench.dialogs.shown.size(), 2);
    QVERIFY(bench.dialogs.shown[0].text.contains(QStringLiteral("undofile.fud")));
    QCOMPARE(bench.dialogs.shown[1].text, QStringLiteral("Too much text! Probably..."));
}

QTEST_MAIN(FinderRunTest)
#include "tst_finderrun.moc"
