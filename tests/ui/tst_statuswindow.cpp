// SPDX-License-Identifier: GPL-3.0-or-later
// The "Server status" window over test servers on 127.0.0.1: what each row
// shows, sorting, the commands that act on the answers and their one step
// of Undo, the list changing under the window, and stopping or closing it
// in the middle of a check. Every row of every list here is either one of
// this test's own servers or an address that is never asked.

#include "fakewakeclock.h"
#include "listrows.h"
#include "net/status/statusclient.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "teststatusserver.h"
#include "ui/app/quellan.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/serverlist/undobuffer.h"
#include "ui/status/statustablemodel.h"
#include "ui/join/joinaction.h"
#include "ui/status/serversortmodel.h"
#include "ui/status/statuswindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

using Behaviour = TestStatusServer::Behaviour;
using Details = TestStatusServer::Details;
using Col = StatusColumns::Column;

// Rows whose name is still this text are the ones the own-names command renames. serverRow gives
// it to any row not named otherwise. In the test of added rows, "Mine" keeps its name while the
// rows named this take their servers' names.
const QString kAdded = QStringLiteral("Added by The Tallowmere");
// Never asked: the broadcast address is no single server.
const ServerEntry kNotAsked{QStringLiteral("255.255.255.255"), QStringLiteral("27015"),
                            QStringLiteral("Blank")};

// Tries a third of a second long, so that silence is decided quickly;
// loopback answers take well under a millisecond.
StatusClient::Pacing quickPacing() {
    // With the three tries a silent server gets here, silence is decided after about 0.9 s. At the
    // program's own pacing it takes three seconds, as the fake-clock test shows.
    StatusClient::Pacing pacing;
    pacing.waitMs = 300;
    // Sends follow each other a millisecond apart, so a list of several servers is not held back
    // by the pacing between sends.
    pacing.sendIntervalMs = 1;
    return pacing;
}

// Every other field keeps TestStatusServer::Details's own values. The "challenge first" row shows
// them: 3 of 16 players with 1 bot, no password, VAC, protocol 48 and the game "Half-Life".
Details named(const QByteArray &name, const QByteArray &map = "crossfire") {
    Details details;
    details.name = name;
    details.map = map;
    return details;
}

// The main window over a game folder, test servers, and a status window over
// the main window's list.
struct StatusFixture {
    // Owns the main window, its list, its game folder and the scripted dialogs. It is declared
    // first, so it is destroyed last, after the status window made its child.
    MainWindowFixture main;
    // Each server keeps listening for the fixture's whole life, in the order it was started;
    // requests() reads their counts in that order.
    std::vector<std::unique_ptr<TestStatusServer>> servers;
    // Set only by loadOnTheFakeClock; otherwise null, and the window's client keeps real time.
    std::unique_ptr<FakeWakeClock> clock;
    // Declared last, so it is destroyed before the clock, the servers and the main window it is
    // parented to.
    std::unique_ptr<StatusWindow> window;

    // The window, and the client inside it, end here while the clock, the servers and the main
    // window still exist.
    ~StatusFixture() {
        // The window's client runs on the clock.
        window.reset();
    }

    // Starts a server and gives the row that names it.
    ServerEntry serverRow(Behaviour behaviour, const QString &name = kAdded,
                          const Details &details = {}) {
        // The server is kept in the fixture rather than the row, so that its port stays open and
        // its request count can still be read after the check.
        servers.push_back(std::make_unique<TestStatusServer>(behaviour, details));
        // Without a port there is no row to build, so the whole run stops rather than one test
        // failing on an address that means nothing.
        if (!servers.back()->listen())
            qFatal("no port on 127.0.0.1 for a test server");
        // The row carries the list's own name, not the server's. The port comes from the server as
        // it was bound, as decimal text.
        return {QStringLiteral("127.0.0.1"), QString::number(servers.back()->port()), name};
    }

    // The rows go into the main window's list first. The status window is built over that list, so
    // it starts with one "not checked" row per entry and sends nothing until showAndCheck.
    void load(const ServerEntries &rows) {
        main.loadFavourites(rows);
        window = std::make_unique<StatusWindow>(main.window->commands(), *main.dialogs,
                                                main.window.get());
        // Without this connection, the window would never learn that an edit dialog or the finder
        // holds the list. commandsWaitWhileTheListIsBusy depends on it.
        QObject::connect(main.window.get(), &QUELLAN::busyChanged, window.get(),
                         &StatusWindow::setListBusy);
        // The pacing is set before any check begins, so every try of the first check already uses
        // the short wait.
        window->client().setPacing(quickPacing());
    }

    // The same, with the check on a clock whose time moves only when the
    // test says, at the program's own pacing.
    void loadOnTheFakeClock(const ServerEntries &rows) {
        // Unlike load, this connects no busy signal and leaves the client at the program's own
        // pacing. Only advanceMs on the clock moves its tries on.
        main.loadFavourites(rows);
        clock = std::make_unique<FakeWakeClock>();
        // The client is built on the fake clock and handed to the window at construction, so the
        // window never makes a client of its own on real time.
        window = std::make_unique<StatusWindow>(main.window->commands(), *main.dialogs,
                                                main.window.get(), new StatusClient(clock.get()));
    }

    bool checkAndWait() {
        // Shows the window and starts the check in one call, the way the menu command does.
        window->showAndCheck();
        return waitForTheCheck();
    }

    // Returns false when the check is still running after 20 seconds, so the caller's QVERIFY
    // fails instead of hanging.
    bool waitForTheCheck() {
        if (!QTest::qWaitFor([this] { return !window->isChecking(); }, 20000))
            return false;
        // The commands follow at the next turn of the event loop.
        QCoreApplication::processEvents();
        return true;
    }

    // Reads the window's own model, not the sorted view, so row numbers are the list's whatever
    // column the table is sorted by.
    QString cell(int row, int column) const {
        return window->model()->index(row, column).data().toString();
    }
    QStringList column(int column) const {
        QStringList texts;
        for (int row = 0; row < window->model()->rowCount(); ++row)
            texts.append(cell(row, column));
        return texts;
    }
    // A column as the table shows it, sorted or not.
    QStringList shownColumn(int column) const {
        // The table's model is the sort proxy, so rows come out in the order the user sees them.
        const QAbstractItemModel *shown = window->table()->model();
        QStringList texts;
        for (int row = 0; row < shown->rowCount(); ++row)
            texts.append(shown->index(row, column).data().toString());
        return texts;
    }
    // One count per started server, in starting order, including servers whose rows were never
    // loaded; those stay at zero.
    QList<int> requests() const {
        QList<int> counts;
        for (const auto &server : servers)
            counts.append(server->requests());
        return counts;
    }
    // Selects the rows of the list (0-based) in the status table.
    void select(const QList<int> &rows) {
        // The old selection is cleared first, so the result is exactly the given rows.
        QItemSelectionModel *selection = window->table()->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            // List rows are mapped through the sort proxy, so the right rows are picked even with
            // the table sorted.
            const QModelIndex shown =
                window->sorted()->mapFromSource(window->model()->index(row, 0));
            selection->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // The window's command buttons follow the selection only after the event loop turns.
        QCoreApplication::processEvents();
    }
    // Goes through the main window's own Undo and Redo actions, the same ones the user triggers,
    // rather than the buffer directly.
    void undo() { main.window->undoafier()->trigger(); }
    void redo() { main.window->redoafier()->trigger(); }
};

// What the edit dialog stores when its name box is given `name` as it would
// show it and confirmed, on a row of a list of its own.
QString whatTheEditDialogStores(const QString &name) {
    // A main window of its own with a one-row list, so this comparison never touches the list
    // under test.
    MainWindowFixture f;
    f.loadFavourites({});
    // The row is given the name directly, without the dialog's cleaning; confirming the dialog
    // unchanged then stores what the dialog makes of it. For example, "two\r\nlines" is stored as
    // "two  lines".
    appendEntry(*f.window->model(), {QStringLiteral("10.1.2.3"), QStringLiteral("27015"), name});
    f.window->favs()->setCurrentIndex(f.window->model()->index(0, 0));
    f.window->editSelected();
    EditDialog *dialog = f.window->addserver();
    // Returns a text no server name in the data equals, so a missing dialog fails the comparison
    // visibly instead of crashing.
    if (!dialog)
        return QStringLiteral("<no dialog>");
    dialog->okButton()->click();
    return f.rows().value(0).name;
}

} // namespace

// Each slot builds its own StatusFixture, servers and windows, so no test depends on another's
// order or leftovers.
class StatusWindowTest : public QObject {
    Q_OBJECT
private slots:
    void eachRowShowsWhatItsServerSays_data();
    void eachRowShowsWhatItsServerSays();
    void theCountIsInRowsOfTheList();
    void theCountFollowsRowsTakenOutAndAddedDuringACheck();
    void sortsByAnyColumnWhileTheListKeepsItsOrder();
    void removeSilentAsksAndOneUndoBringsThemBack_data();
    void removeSilentAsksAndOneUndoBringsThemBack();
    void removeSilentWhenNoServerAnsweredAsksAboutTheNetwork_data();
    void removeSilentWhenNoServerAnsweredAsksAboutTheNetwork();
    void ownNamesAsTheEditDialogStoresThem_data();
    void ownNamesAsTheEditDialogStoresThem();
    void ownNamesOfTheAddedRowsOnly();
    void ownNamesOfTheSelectedRows();
    void copyAddressAndRows();
    void controlCharactersReachNoCellNorName();
    void oldServersAreTreatedLikeNewOnes();
    void followsTheListWithoutAskingAgain();
    void stopAndCheckAgain();
    void theMenuOpensOneWindowAndTheMainWindowClosesIt();
    void closingMidCheckEndsIt();
    void commandsWaitWhileTheListIsBusy();
};

void StatusWindowTest::eachRowShowsWhatItsServerSays_data() {
    // False puts kNotAsked in the list, so no server is started and the row's behaviour and
    // details go unused.
    QTest::addColumn<bool>("hasServer");
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<Details>("details");
    // Status, players, map, game, server's name, password, VAC, protocol.
    QTest::addColumn<QStringList>("cells");

    Details twoBots = named("Alpha \"LAN\"", "crossfire");
    twoBots.players = 3;
    twoBots.maxPlayers = 16;
    // The bots are counted among the players: 3 players with 2 bots shows "3/16 (2 bots)".
    twoBots.bots = 2;
    twoBots.password = true;
    QTest::newRow("I, two bots, password")
        << true << Behaviour::Info << twoBots
        << QStringList{"answering",     "3/16 (2 bots)", "crossfire", "Half-Life",
                       "Alpha \"LAN\"", "yes",           "yes",       "48"};
    Details oneBot = named("Bravo", "stalkyard");
    oneBot.bots = 1;
    // A single bot is written "1 bot", not "1 bots"; VAC off shows "no".
    oneBot.vac = false;
    QTest::newRow("I, one bot, no VAC")
        << true << Behaviour::Info << oneBot
        << QStringList{"answering", "3/16 (1 bot)", "stalkyard", "Half-Life",
                       "Bravo",     "no",           "no",        "48"};
    Details old = named("Old timer", "bounce");
    old.players = 0;
    old.maxPlayers = 8;
    old.bots = 0;
    // With no game text, the Game cell falls back to the game folder, here the default "valve".
    old.game = "";
    old.protocol = 47;
    QTest::newRow("m, no bots, no game text: the folder")
        << true << Behaviour::OldInfo << old
        << QStringList{"answering", "0/8", "bounce", "valve", "Old timer", "no", "yes", "47"};
    // The server asks for a challenge before it answers, and the row shows the same cells as a
    // direct answer with named()'s defaults.
    QTest::newRow("challenge first")
        << true << Behaviour::Challenge << named("Charlie")
        << QStringList{"answering", "3/16 (1 bot)", "crossfire", "Half-Life",
                       "Charlie",   "no",           "yes",       "48"};

    // Servers of the game's first years, which do not know A2S_INFO.
    Details firstDays = named("First days", "crossfire");
    // Protocol 46 marks the servers of the first years; the Protocol cell shows it as sent.
    firstDays.protocol = 46;
    firstDays.players = 2;
    firstDays.maxPlayers = 12;
    firstDays.bots = 0;
    QTest::newRow("details only") << true << Behaviour::OldDetails << firstDays
                                  << QStringList{"answering",  "2/12", "crossfire", "Half-Life",
                                                 "First days", "no",   "yes",       "46"};
    // Without VAC and bots: VAC unknown, not "no", and no bots to tell of.
    Details shortReply = named("Short", "bounce");
    shortReply.protocol = 46;
    // Bots are set to two, yet the short reply carries none, so the cell shows plain "3/16" and
    // VAC stays empty.
    shortReply.bots = 2;
    QTest::newRow("m without VAC and bots")
        << true << Behaviour::OldShort << shortReply
        << QStringList{"answering", "3/16", "bounce", "Half-Life", "Short", "no", "", "46"};
    Details infoString = named("Info \"string\"", "boot_camp");
    infoString.protocol = 46;
    infoString.bots = 0;
    infoString.password = true;
    infoString.vac = false;
    // In the info string both folder and game text are given, and the game text is what the Game
    // cell shows.
    infoString.folder = "tfc";
    infoString.game = "Team Fortress Classic";
    QTest::newRow("info string only")
        << true << Behaviour::OldInfoString << infoString
        << QStringList{"answering",       "3/16", "boot_camp", "Team Fortress Classic",
                       "Info \"string\"", "yes",  "no",        "46"};
    // These servers answer both old questions, so the same cells come out as for details alone.
    QTest::newRow("details and info string, A2S_INFO not")
        << true << Behaviour::OldBoth << firstDays
        << QStringList{"answering",  "2/12", "crossfire", "Half-Life",
                       "First days", "no",   "yes",       "46"};

    QTest::newRow("silent") << true << Behaviour::Silent << Details()
                            << QStringList{"no answer", "", "", "", "", "", "", ""};
    // A reply that answers but cannot be read, unlike silence, shows "bad reply". Every other cell
    // stays empty.
    QTest::newRow("garbage") << true << Behaviour::Garbage << Details()
                             << QStringList{"bad reply", "", "", "", "", "", "", ""};
    QTest::newRow("split packet") << true << Behaviour::SplitPacket << Details()
                                  << QStringList{"bad reply", "", "", "", "", "", "", ""};
    // kNotAsked is a broadcast address, so the row is never sent to and is marked "cannot be
    // asked" without waiting.
    QTest::newRow("not an address to ask")
        << false << Behaviour::Info << Details()
        << QStringList{"cannot be asked", "", "", "", "", "", "", ""};
}

void StatusWindowTest::eachRowShowsWhatItsServerSays() {
    QFETCH(bool, hasServer);
    QFETCH(Behaviour, behaviour);
    QFETCH(Details, details);
    QFETCH(QStringList, cells);

    StatusFixture f;
    // The list name "Row's name" differs from any server's name, so the Name and ServerName cells
    // cannot be confused.
    const ServerEntry row = hasServer ? f.serverRow(behaviour, "Row's name", details) : kNotAsked;
    f.load({row});
    // Loading alone asks nothing; every row starts "not checked".
    QCOMPARE(f.cell(0, Col::Status), QStringLiteral("not checked"));
    QVERIFY(f.checkAndWait());

    QCOMPARE(f.cell(0, Col::Name), row.name);
    QCOMPARE(f.cell(0, Col::Address), row.address + u':' + row.port);
    const QStringList shown{f.cell(0, Col::Status),     f.cell(0, Col::Players),
                            f.cell(0, Col::Map),        f.cell(0, Col::Game),
                            f.cell(0, Col::ServerName), f.cell(0, Col::Password),
                            f.cell(0, Col::Vac),        f.cell(0, Col::Protocol)};
    QCOMPARE(shown, cells);
    // A ping in whole milliseconds for an answer, none otherwise.
    bool isNumber = false;
    // toInt gives 0 on an empty cell, so ping >= 0 holds either way. isNumber is what tells an
    // answer's ping from none.
    const int ping = f.cell(0, Col::Ping).toInt(&isNumber);
    QCOMPARE(isNumber, cells.first() == "answering");
    QVERIFY(ping >= 0);
    // A full bar means the one row, whatever its result, was counted as done.
    QCOMPARE(f.window->progressBar()->value(), f.window->progressBar()->maximum());
    // startsWith is used because the text goes on with a summary of results after "checked".
    QVERIFY(f.window->countLabel()->text().startsWith("1 of 1 checked"));
    QVERIFY(f.window->checkButton()->isEnabled());
    QVERIFY(!f.window->stopButton()->isEnabled());
}

// The count is in rows, not in servers asked: the same address listed twice is asked once and
// counted twice.
void StatusWindowTest::theCountIsInRowsOfTheList() {
    StatusFixture f;
    const ServerEntry alpha = f.serverRow(Behaviour::Info, "Alpha");
    const ServerEntry silent = f.serverRow(Behaviour::Silent, "Silent");
    const ServerEntry garbage = f.serverRow(Behaviour::Garbage, "Garbage");
    // Alpha twice: asked once, counted as the two rows the user sees.
    f.load({alpha, silent, garbage, kNotAsked, {alpha.address, alpha.port, "Alpha again"}});
    QVERIFY(f.checkAndWait());
    QCOMPARE(f.servers.front()->requests(), 1);
    // The last row repeats Alpha's address and takes Alpha's answer without a request of its own.
    QCOMPARE(f.column(Col::Status),
             (QStringList{"answering", "no answer", "bad reply", "cannot be asked", "answering"}));
    // "cannot be asked" counts as checked but is named in no group of the summary: 5 checked, yet
    // only 4 results listed.
    QCOMPARE(f.window->countLabel()->text(),
             QStringLiteral("5 of 5 checked: 2 answering, 1 no answer, 1 bad reply"));
}

// The rows the table holds are the ones counted, whatever the list did
// while the check ran: a row taken out counts no more, and a row added is
// one not checked.
void StatusWindowTest::theCountFollowsRowsTakenOutAndAddedDuringACheck() {
    StatusFixture f;
    const ServerEntry alpha = f.serverRow(Behaviour::Info, "Alpha");
    const ServerEntry silent = f.serverRow(Behaviour::Silent, "Silent");
    const ServerEntry bravo = f.serverRow(Behaviour::Info, "Bravo");
    // On the fake clock the silent server's tries cannot run out, so the check stays open while
    // the list is changed.
    f.loadOnTheFakeClock({alpha, silent, bravo});
    f.window->showAndCheck();
    // Loopback answers come back without the clock moving, so both answering servers finish while
    // the silent one stays "checking".
    QTRY_COMPARE(f.column(Col::Status), (QStringList{"answering", "checking", "answering"}));
    QCOMPARE(f.window->countLabel()->text(), QStringLiteral("2 of 3 checked"));

    ServerListModel &list = *f.main.window->model();
    // prepundo is called before each change, so each becomes its own step of Undo.
    QVERIFY(f.main.window->undoBuffer()->prepundo());
    // An added row raises the total, 2 of 3 checked becoming 2 of 4.
    appendEntry(list, kNotAsked);
    // The window follows at the next turn of the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(f.window->countLabel()->text(), QStringLiteral("2 of 4 checked"));
    QVERIFY(f.main.window->undoBuffer()->prepundo());
    // Index 2 is Bravo (Alpha, Silent, Bravo, kNotAsked), so an answered row leaves: 1 of 3
    // checked, and the bar's maximum and value drop with it.
    list.removeEntry(2);
    QCoreApplication::processEvents();
    QCOMPARE(f.window->countLabel()->text(), QStringLiteral("1 of 3 checked"));
    QCOMPARE(f.window->progressBar()->maximum(), 3);
    QCOMPARE(f.window->progressBar()->value(), 1);

    // The silent server's three tries of a second each.
    f.clock->advanceMs(3000);
    QVERIFY(f.waitForTheCheck());
    // The row added mid-check was never asked and stays "not checked"; the check did not take it
    // up.
    QCOMPARE(f.column(Col::Status), (QStringList{"answering", "no answer", "not checked"}));
    QCOMPARE(f.window->countLabel()->text(),
             QStringLiteral("2 of 3 checked: 1 answering, 1 no answer"));
    QCOMPARE(f.window->progressBar()->value(), 2);

    // Undo brings the answering row back with its result.
    f.undo();
    QCoreApplication::processEvents();
    QCOMPARE(f.column(Col::Status),
             (QStringList{"answering", "no answer", "answering", "not checked"}));
    QCOMPARE(f.window->countLabel()->text(),
             QStringLiteral("3 of 4 checked: 2 answering, 1 no answer"));
    // Only the three tries of the one check; nothing of the list's changes sent more.
    QCOMPARE(f.servers.at(1)->requests(), 3);
}

void StatusWindowTest::sortsByAnyColumnWhileTheListKeepsItsOrder() {
    StatusFixture f;
    Details many = named("Busy", "bounce");
    many.players = 12;
    Details few = named("Quiet", "datacore");
    few.players = 1;
    Details some = named("Middling", "attack");
    some.players = 5;
    // b, c and d answer with 12, 1 and 5 players; the silent row and kNotAsked have no values,
    // which puts them at the end in every sort.
    const ServerEntries rows{
        f.serverRow(Behaviour::Info, "b", many), kNotAsked, f.serverRow(Behaviour::Silent, "a"),
        f.serverRow(Behaviour::Info, "c", few), f.serverRow(Behaviour::OldInfo, "d", some)};
    f.load(rows);
    QVERIFY(f.checkAndWait());
    QTableView *table = f.window->table();

    // Unsorted: the list's order.
    QCOMPARE(f.shownColumn(Col::Name), (QStringList{"b", "Blank", "a", "c", "d"}));

    table->sortByColumn(Col::Players, Qt::DescendingOrder);
    // Descending by players: 12, 5, 1, so Busy, Middling, Quiet.
    QCOMPARE(f.shownColumn(Col::ServerName).mid(0, 3), (QStringList{"Busy", "Middling", "Quiet"}));
    // Rows without a value come last whichever way a column is sorted: the
    // answers sorted for come first.
    table->sortByColumn(Col::Map, Qt::AscendingOrder);
    QCOMPARE(f.shownColumn(Col::Map), (QStringList{"attack", "bounce", "datacore", "", ""}));
    table->sortByColumn(Col::Map, Qt::DescendingOrder);
    QCOMPARE(f.shownColumn(Col::Map), (QStringList{"datacore", "bounce", "attack", "", ""}));
    table->sortByColumn(Col::Players, Qt::AscendingOrder);
    QCOMPARE(f.shownColumn(Col::ServerName).mid(0, 3), (QStringList{"Quiet", "Middling", "Busy"}));
    QCOMPARE(f.shownColumn(Col::Players).mid(3), (QStringList{"", ""}));
    // Status sorts by its kind rather than its text; alphabetically "cannot be asked" would come
    // before "no answer".
    table->sortByColumn(Col::Status, Qt::AscendingOrder);
    QCOMPARE(f.shownColumn(Col::Status),
             (QStringList{"answering", "answering", "answering", "no answer", "cannot be asked"}));
    table->sortByColumn(Col::Name, Qt::AscendingOrder);
    // Names sort without regard to case: "b" before "Blank", and "Blank" before "c".
    QCOMPARE(f.shownColumn(Col::Name), (QStringList{"a", "b", "Blank", "c", "d"}));
    // Addresses by their numbers: 127.x before 255.x, then the ports.
    table->sortByColumn(Col::Address, Qt::DescendingOrder);
    QCOMPARE(f.shownColumn(Col::Address).first(), QStringLiteral("255.255.255.255:27015"));

    // The main list and its order are untouched.
    QCOMPARE(f.main.rows(), rows);
    // The main view's row 2 still reads "a" in its third column, so sorting the status table
    // changed neither the list nor what the main view shows.
    QCOMPARE(f.main.window->favs()->model()->index(2, 2).data().toString(), QStringLiteral("a"));
}

void StatusWindowTest::removeSilentAsksAndOneUndoBringsThemBack_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void StatusWindowTest::removeSilentAsksAndOneUndoBringsThemBack() {
    QFETCH(QMessageBox::StandardButton, answer);
    StatusFixture f;
    const ServerEntry alive = f.serverRow(Behaviour::Info, "Alive");
    const ServerEntry silent1 = f.serverRow(Behaviour::Silent, "Gone");
    const ServerEntry bad = f.serverRow(Behaviour::Garbage, "Bad");
    const ServerEntry silent2 = f.serverRow(Behaviour::Silent, "Gone too");
    const ServerEntries rows{alive, silent1, kNotAsked, bad, silent2};
    f.load(rows);
    // The undo file is read before anything changes, so a No can be shown to leave it byte for
    // byte.
    const QByteArray undoBefore = f.main.folder.read("undofile.fud");
    QVERIFY(f.checkAndWait());
    QVERIFY(f.window->removeButton()->isEnabled());

    // The answer is queued before the click; ScriptedDialogs gives it to the question the command
    // asks.
    f.main.dialogs->answers.enqueue(answer);
    f.window->removeButton()->click();
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown question = f.main.dialogs->shown.first();
    // Only the two silent servers are counted; the bad reply and the row never asked are not
    // offered for removal.
    QCOMPARE(question.text, QStringLiteral("Remove the 2 servers that did not answer from the "
                                           "list? You can undo this."));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.icon, UserDialogs::Icon::Question);

    if (answer == QMessageBox::No) {
        QCOMPARE(f.main.rows(), rows);
        QCOMPARE(f.main.folder.read("undofile.fud"), undoBefore);
        // Answering No leaves no step to undo.
        QVERIFY(!f.main.window->undoafier()->isEnabled());
        return;
    }
    // A server that answered badly is alive, and a row never asked stays.
    QCOMPARE(f.main.rows(), (ServerEntries{alive, kNotAsked, bad}));
    QCoreApplication::processEvents();
    // The window drops the removed rows at the next turn of the event loop, leaving three.
    QCOMPARE(f.window->model()->rowCount(), 3);
    // With no silent row left, the command has nothing to do and is disabled.
    QVERIFY(!f.window->removeButton()->isEnabled());

    f.undo();
    QCOMPARE(f.main.rows(), rows);
    // The rows back in the list find their results again.
    QCOMPARE(f.column(Col::Status),
             (QStringList{"answering", "no answer", "cannot be asked", "bad reply", "no answer"}));
    // Redo takes the same rows out again, the removal being one step.
    f.redo();
    QCOMPARE(f.main.rows(), (ServerEntries{alive, kNotAsked, bad}));
    QCOMPARE(f.main.dialogs->unscripted, 0);
}

void StatusWindowTest::removeSilentWhenNoServerAnsweredAsksAboutTheNetwork_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no, the default") << QMessageBox::No;
}

// A computer off the network hears nothing from any server; the list must
// not lose them all on a reflex.
void StatusWindowTest::removeSilentWhenNoServerAnsweredAsksAboutTheNetwork() {
    QFETCH(QMessageBox::StandardButton, answer);
    StatusFixture f;
    const ServerEntries rows{f.serverRow(Behaviour::Silent, "One"), kNotAsked,
                             f.serverRow(Behaviour::Silent, "Two")};
    f.load(rows);
    QVERIFY(f.checkAndWait());

    // Both servers are silent and the third row cannot be asked, so no server answered at all;
    // that case gets a different question.
    f.main.dialogs->answers.enqueue(answer);
    f.window->removeButton()->click();
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown question = f.main.dialogs->shown.first();
    QCOMPARE(question.text,
             QStringLiteral("None of the 2 servers answered. Is this computer connected to the "
                            "network?\n\nRemove them from the list all the same? You can undo "
                            "this."));
    QCOMPARE(question.icon, UserDialogs::Icon::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // No is the default, so pressing Enter on the warning keeps the list.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    // Yes removes both silent rows but keeps the row never asked.
    QCOMPARE(f.main.rows(), answer == QMessageBox::Yes ? ServerEntries{kNotAsked} : rows);
    QCOMPARE(f.main.dialogs->unscripted, 0);
}

void StatusWindowTest::ownNamesAsTheEditDialogStoresThem_data() {
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << QByteArray("Dust and Echoes") << QStringLiteral("Dust and Echoes");
    QTest::newRow("quotes") << QByteArray("The \"Best\" Server")
                            << QStringLiteral("The \"Best\" Server");
    // Each control character becomes one space, so CR LF gives two spaces between the words.
    QTest::newRow("CR LF") << QByteArray("two\r\nlines") << QStringLiteral("two  lines");
    QTest::newRow("lone LF and CR") << QByteArray("a\nb\rc") << QStringLiteral("a b c");
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 #1") << QString::fromUtf8("Caf\xc3\xa9 #1");
}

void StatusWindowTest::ownNamesAsTheEditDialogStoresThem() {
    QFETCH(QByteArray, given);
    QFETCH(QString, stored);
    StatusFixture f;
    // The row keeps the finder's name, so the own-names command offers to rename it to the
    // server's name, given as raw bytes.
    const ServerEntry row = f.serverRow(Behaviour::Info, kAdded, named(given));
    f.load({row});
    QVERIFY(f.checkAndWait());
    // Enabled once the row answers with a name while still named as the finder added it.
    QVERIFY(f.window->ownNamesButton()->isEnabled());
    f.window->ownNamesButton()->click();

    QCOMPARE(f.main.rows().first().name, stored);
    // The same text as the edit dialog keeps when given the server's name.
    QCOMPARE(f.main.rows().first().name, whatTheEditDialogStores(QString::fromUtf8(given)));
    // A renamed row keeps its status.
    QCOMPARE(f.cell(0, Col::Status), QStringLiteral("answering"));
    f.undo();
    // One Undo returns the row to the finder's name.
    QCOMPARE(f.main.rows(), ServerEntries{row});
}

void StatusWindowTest::ownNamesOfTheAddedRowsOnly() {
    StatusFixture f;
    // Rows in turn: answering and still added, answering but named by the user, added but silent,
    // an old server still added, an added row whose server gives an empty name, and one never
    // asked.
    const ServerEntries rows{f.serverRow(Behaviour::Info, kAdded, named("One")),
                             f.serverRow(Behaviour::Info, "Mine", named("Two")),
                             f.serverRow(Behaviour::Silent, kAdded),
                             f.serverRow(Behaviour::OldInfo, kAdded, named("Three")),
                             f.serverRow(Behaviour::Info, kAdded, named("")),
                             kNotAsked};
    f.load(rows);
    QVERIFY(f.checkAndWait());
    // Undo is off before the command, so its being on afterwards comes from the command alone.
    QVERIFY(!f.main.window->undoafier()->isEnabled());
    f.window->ownNamesButton()->click();

    QStringList names;
    for (const ServerEntry &entry : f.main.rows())
        names.append(entry.name);
    // Only answering rows still named by the finder; an empty name from the
    // server leaves the row's own.
    QCOMPARE(names, (QStringList{"One", "Mine", kAdded, "Three", kAdded, "Blank"}));
    QVERIFY(f.main.window->undoafier()->isEnabled());
    QCoreApplication::processEvents();
    // Disabled though two rows still carry the finder's name: one never answered, and the other's
    // server gave an empty name.
    QVERIFY(!f.window->ownNamesButton()->isEnabled());

    // One step of Undo takes back every rename.
    f.undo();
    QCOMPARE(f.main.rows(), rows);
    f.redo();
    // Redo renames the old server's row back to the name it gave.
    QCOMPARE(f.main.rows().at(3).name, QStringLiteral("Three"));
}

void StatusWindowTest::ownNamesOfTheSelectedRows() {
    StatusFixture f;
    const ServerEntries rows{f.serverRow(Behaviour::Info, "Mine", named("One")),
                             f.serverRow(Behaviour::Info, kAdded, named("Two")),
                             f.serverRow(Behaviour::Info, "Also mine", named("Three"))};
    f.load(rows);
    QVERIFY(f.checkAndWait());
    // Disabled while nothing is selected.
    QVERIFY(!f.window->selectedNamesButton()->isEnabled());
    // Rows 0 and 2 carry names the user gave; the selected command renames them all the same,
    // unlike the command for added rows.
    f.select({0, 2});
    QVERIFY(f.window->selectedNamesButton()->isEnabled());
    f.window->selectedNamesButton()->click();

    QCOMPARE(f.main.rows().at(0).name, QStringLiteral("One"));
    QCOMPARE(f.main.rows().at(1).name, kAdded);
    QCOMPARE(f.main.rows().at(2).name, QStringLiteral("Three"));
    f.undo();
    QCOMPARE(f.main.rows(), rows);
}

void StatusWindowTest::copyAddressAndRows() {
    StatusFixture f;
    const ServerEntry one = f.serverRow(Behaviour::Info, "One", named("First"));
    const ServerEntry two = f.serverRow(Behaviour::Silent, "Two");
    f.load({one, two, kNotAsked});
    QVERIFY(f.checkAndWait());
    // Cleared first, so the comparison shows what the command copied and not what was there
    // before.
    QGuiApplication::clipboard()->clear();
    QVERIFY(!f.window->copyButton()->isEnabled());

    // In the order the table shows them.
    f.window->table()->sortByColumn(Col::Name, Qt::DescendingOrder);
    f.select({0, 2});
    f.window->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             one.address + ':' + one.port + "\n255.255.255.255:27015");

    f.select({1});
    QGuiApplication::clipboard()->clear();
    // The shortcut reaches the table only once its window is active and the table has focus.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.window->table()->setFocus();
    // Ctrl+C copies the selected row's address alone.
    QTest::keyClick(f.window->table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), two.address + ':' + two.port);
    // Ctrl+Shift+C copies the whole row, its cells joined by tabs. Empty cells are kept, so every
    // column stays in its place.
    QTest::keyClick(f.window->table(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Two\t%1:%2\tno answer\t\t\t\t\t\t\t\t\t").arg(two.address, two.port));
}

// A server's texts and a row's own name, whatever control characters they
// carry, stay one line in their cells, and a copied row has its eleven
// fields; the name a server gives is stored without them.
void StatusWindowTest::controlCharactersReachNoCellNorName() {
    StatusFixture f;
    // The literal is split after each hex escape, so "\x07" "and" and "\x01" "dust" do not run on
    // into the hex digits a and d.
    Details odd = named("Bell\x07"
                        "and\x1b[31mescape\ttab",
                        "de_\x01"
                        "dust");
    odd.game = "Half\x0bLife";
    const ServerEntry row = f.serverRow(Behaviour::Info, kAdded, odd);
    // The same texts through the old info string, with a list name that itself holds a tab.
    const ServerEntry old = f.serverRow(Behaviour::OldInfoString, "Tabbed\tname", odd);
    f.load({row, old});
    QVERIFY(f.checkAndWait());
    for (int i = 0; i < 2; ++i) {
        // Each control character becomes one space: the bell, the escape before "[31m" and the tab
        // each leave a space, and the printable "[31m" stays.
        QCOMPARE(f.cell(i, Col::ServerName), QStringLiteral("Bell and [31mescape tab"));
        QCOMPARE(f.cell(i, Col::Map), QStringLiteral("de_ dust"));
        QCOMPARE(f.cell(i, Col::Game), QStringLiteral("Half Life"));
    }
    QCOMPARE(f.cell(1, Col::Name), QStringLiteral("Tabbed name"));

    f.select({0, 1});
    f.window->copyRows();
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.size(), 2);
    // Each line has as many fields as the table has columns, so no tab from a server's text added
    // a field and no line break split a row.
    for (const QString &line : lines)
        QCOMPARE(line.split(u'\t').size(), int(Col::ColumnCount));

    // Row 0 is still named by the finder, so the command for added rows renames it, with the
    // cleaned text.
    f.window->useOwnNames();
    QCOMPARE(f.main.rows().at(0).name, QStringLiteral("Bell and [31mescape tab"));
    f.select({1});
    // Row 1 has a name of its own, so only the command for selected rows renames it.
    f.window->useOwnNamesForSelected();
    QCOMPARE(f.main.rows().at(1).name, QStringLiteral("Bell and [31mescape tab"));
}

// Servers of the game's first years answer the old questions only; the
// commands treat them as they treat current servers.
void StatusWindowTest::oldServersAreTreatedLikeNewOnes() {
    StatusFixture f;
    Details era = named("First days");
    era.protocol = 46;
    // Every old kind of reply next to one current server, all but "Mine" still named by the
    // finder.
    const ServerEntries rows{f.serverRow(Behaviour::OldInfoString, kAdded, named("Infostring")),
                             f.serverRow(Behaviour::Silent, kAdded),
                             f.serverRow(Behaviour::OldDetails, kAdded, named("Details")),
                             f.serverRow(Behaviour::OldShort, "Mine", named("Short")),
                             f.serverRow(Behaviour::OldBoth, kAdded, era),
                             f.serverRow(Behaviour::Info, kAdded, named("Current"))};
    f.load(rows);
    QVERIFY(f.checkAndWait());
    QCOMPARE(f.column(Col::Status), (QStringList{"answering", "no answer", "answering", "answering",
                                                 "answering", "answering"}));
    // The silent row has no server name; all the others give theirs, whichever question they
    // answered.
    QCOMPARE(f.column(Col::ServerName),
             (QStringList{"Infostring", "", "Details", "Short", "First days", "Current"}));
    QCOMPARE(f.window->countLabel()->text(),
             QStringLiteral("6 of 6 checked: 5 answering, 1 no answer"));

    // Only the silent server goes.
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    f.window->removeSilent();
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    // With one silent server the question is put in the singular.
    QCOMPARE(f.main.dialogs->shown.first().text,
             QStringLiteral("Remove the server that did not answer from the list? "
                            "You can undo this."));
    ServerEntries left = rows;
    left.removeAt(1);
    QCOMPARE(f.main.rows(), left);

    // The rows still named by the finder take the names the servers give,
    // the info string's "hostname" among them.
    QCoreApplication::processEvents();
    QVERIFY(f.window->ownNamesButton()->isEnabled());
    f.window->ownNamesButton()->click();
    QStringList names;
    for (const ServerEntry &entry : f.main.rows())
        names.append(entry.name);
    // "Mine" keeps its name; every other answering row takes its server's.
    QCOMPARE(names, (QStringList{"Infostring", "Details", "Mine", "First days", "Current"}));

    // After the removal the short reply's row is at index 2, and selecting it renames it to
    // "Short" despite its own name.
    f.select({2});
    QVERIFY(f.window->selectedNamesButton()->isEnabled());
    f.window->selectedNamesButton()->click();
    QCOMPARE(f.main.rows().at(2).name, QStringLiteral("Short"));
    QCOMPARE(f.main.dialogs->unscripted, 0);
}

void StatusWindowTest::followsTheListWithoutAskingAgain() {
    StatusFixture f;
    const ServerEntry alpha = f.serverRow(Behaviour::Info, "Alpha", named("Alpha's own"));
    const ServerEntry bravo = f.serverRow(Behaviour::OldInfo, "Bravo", named("Bravo's own"));
    const ServerEntry charlie = f.serverRow(Behaviour::Silent, "Charlie");
    const ServerEntry delta = f.serverRow(Behaviour::Info, "Delta", named("Delta's own"));
    f.load({alpha, bravo, charlie});
    QVERIFY(f.checkAndWait());
    const QList<int> asked = f.requests();
    // Each answering server is asked once and the silent one three times; Delta, not in the list
    // yet, none.
    QCOMPARE(asked, (QList<int>{1, 1, 3, 0}));
    ServerListModel &list = *f.main.window->model();
    UndoBuffer &undo = *f.main.window->undoBuffer();

    // Renamed through the edit dialog: the status stays.
    f.main.window->favs()->setCurrentIndex(list.index(1, 0));
    f.main.window->editSelected();
    // Only the name changes, so the row keeps its status and its server's name.
    f.main.window->addserver()->sname()->setText("Bravo renamed");
    f.main.window->addserver()->okButton()->click();
    QCOMPARE(f.column(Col::Name), (QStringList{"Alpha", "Bravo renamed", "Charlie"}));
    QCOMPARE(f.column(Col::Status), (QStringList{"answering", "answering", "no answer"}));
    QCOMPARE(f.cell(1, Col::ServerName), QStringLiteral("Bravo's own"));

    // Another port through the edit dialog: not checked until the next check.
    f.main.window->favs()->setCurrentIndex(list.index(0, 0));
    f.main.window->editSelected();
    // A new address makes the row another server: its result is dropped and it waits for the next
    // check.
    f.main.window->addserver()->ip()->setText(delta.address + ':' + delta.port);
    f.main.window->addserver()->okButton()->click();
    QCOMPARE(f.column(Col::Status), (QStringList{"not checked", "answering", "no answer"}));
    QCOMPARE(f.cell(0, Col::ServerName), QString());

    // A row added, a row removed.
    QVERIFY(undo.prepundo());
    appendEntry(list, kNotAsked);
    QVERIFY(undo.prepundo());
    // Index 2 is Charlie, the silent row, so the list loses its only silent server.
    list.removeEntry(2);
    QCOMPARE(f.column(Col::Name), (QStringList{"Alpha", "Bravo renamed", "Blank"}));
    QCOMPARE(f.column(Col::Status), (QStringList{"not checked", "answering", "not checked"}));

    // Undo brings the silent row back with what the check found.
    f.undo();
    QCOMPARE(f.column(Col::Name), (QStringList{"Alpha", "Bravo renamed", "Charlie", "Blank"}));
    QCOMPARE(f.column(Col::Status),
             (QStringList{"not checked", "answering", "no answer", "not checked"}));
    QCoreApplication::processEvents();
    QVERIFY(f.window->removeButton()->isEnabled());

    // Nothing of this asked any server again.
    QTest::qWait(100);
    QCOMPARE(f.requests(), asked);

    // The next check asks the rows as they are now.
    QVERIFY(f.checkAndWait());
    QCOMPARE(f.column(Col::Status),
             (QStringList{"answering", "answering", "no answer", "cannot be asked"}));
    QCOMPARE(f.cell(0, Col::ServerName), QStringLiteral("Delta's own"));
    // Alpha's row now asks Delta, so Alpha stays at 1 and Delta has 1; Bravo is asked again to
    // make 2, and Charlie's three more tries make 6.
    QCOMPARE(f.requests(), (QList<int>{1, 2, 6, 1}));
}

void StatusWindowTest::stopAndCheckAgain() {
    StatusFixture f;
    const ServerEntry alive = f.serverRow(Behaviour::Info, "Alive");
    const ServerEntry silent = f.serverRow(Behaviour::Silent, "Silent");
    f.load({alive, silent});
    StatusClient::Pacing slow = quickPacing();
    // A five-second wait keeps the silent server undecided long enough for the stop to come in
    // mid-check.
    slow.waitMs = 5000;
    f.window->client().setPacing(slow);
    f.window->showAndCheck();
    QTRY_COMPARE(f.cell(0, Col::Status), QStringLiteral("answering"));
    QVERIFY(f.window->isChecking());
    QCOMPARE(f.cell(1, Col::Status), QStringLiteral("checking"));
    QCOMPARE(f.window->countLabel()->text(), QStringLiteral("1 of 2 checked"));
    QVERIFY(f.window->stopButton()->isEnabled());
    QVERIFY(!f.window->checkButton()->isEnabled());

    // Stopping ends the check at once; the unfinished row goes back to "not checked", not "no
    // answer".
    f.window->stopButton()->click();
    QVERIFY(!f.window->isChecking());
    QCOMPARE(f.column(Col::Status), (QStringList{"answering", "not checked"}));
    QCOMPARE(f.window->countLabel()->text(), QStringLiteral("Stopped: 1 of 2 checked"));
    QVERIFY(!f.window->stopButton()->isEnabled());
    QVERIFY(f.window->checkButton()->isEnabled());
    // A silent server decided before the stop is no silent server.
    QVERIFY(!f.window->removeButton()->isEnabled());

    // Quick pacing again, so the new check decides the silent server quickly.
    f.window->client().setPacing(quickPacing());
    f.window->checkButton()->click();
    QVERIFY(f.window->isChecking());
    QVERIFY(f.waitForTheCheck());
    QCOMPARE(f.column(Col::Status), (QStringList{"answering", "no answer"}));
    // Alive was asked once more; the silent server had one try before the stop and three now,
    // making 4.
    QCOMPARE(f.requests(), (QList<int>{2, 4}));
    QVERIFY(f.window->removeButton()->isEnabled());
}

void StatusWindowTest::theMenuOpensOneWindowAndTheMainWindowClosesIt() {
    StatusFixture f;
    const ServerEntry alive = f.serverRow(Behaviour::Info, "Alive");
    const ServerEntry silent = f.serverRow(Behaviour::Silent, "Silent");
    f.main.loadFavourites({alive, silent});
    QUELLAN &main = *f.main.window;

    // Nothing is sent at start or while the window is not asked for.
    QTest::qWait(200);
    QCOMPARE(f.requests(), (QList<int>{0, 0}));
    QAction *action = main.checkStatusAction();
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&Check status..."));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_F5));
    QStringList menus;
    for (QAction *menu : main.menuBar()->actions())
        menus.append(menu->text());
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Servers", "&Help"}));

    // The command opens the window and starts its check in one go.
    action->trigger();
    QPointer<StatusWindow> window = main.statusWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    // Owned by the main window, which never disables itself.
    QCOMPARE(window->parentWidget(), &main);
    QCOMPARE(window->windowTitle(), QStringLiteral("Server status"));
    QVERIFY(window->isChecking());
    QTRY_COMPARE(window->model()->index(0, Col::Status).data().toString(),
                 QStringLiteral("answering"));

    // Again: the same window, its check going on.
    action->trigger();
    QCOMPARE(main.statusWindow(), window.data());
    QVERIFY(window->isChecking());
    QCOMPARE(f.servers.front()->requests(), 1);

    // The main window closing closes it, mid-check.
    f.main.dialogs->answers.enqueue(QMessageBox::No);
    QVERIFY(main.close());
    // The window is hidden at once and deleted a little later.
    QVERIFY(window.isNull() || !window->isVisible());
    QTRY_VERIFY(window.isNull());
    const int asked = f.servers.back()->requests();
    // At the program's own pacing of a second a try, a running check would have sent again within
    // 1.5 s.
    QTest::qWait(1500);
    QCOMPARE(f.servers.back()->requests(), asked);
}

void StatusWindowTest::closingMidCheckEndsIt() {
    StatusFixture f;
    const ServerEntry silent = f.serverRow(Behaviour::Silent, "Silent");
    f.main.loadFavourites({silent});
    f.main.window->showServerStatus();
    QPointer<StatusWindow> window = f.main.window->statusWindow();
    QVERIFY(window);
    // The check is under way once the silent server's first try has arrived.
    QTRY_COMPARE(f.servers.front()->requests(), 1);
    QVERIFY(window->isChecking());
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
    // No second try goes out after the close.
    QTest::qWait(1500);
    QCOMPARE(f.servers.front()->requests(), 1);
    QVERIFY(f.main.window->isVisible());

    // It opens again, fresh, on the next command.
    f.main.window->showServerStatus();
    QVERIFY(f.main.window->statusWindow());
    QVERIFY(f.main.window->statusWindow()->isChecking());
    QTRY_COMPARE(f.servers.front()->requests(), 2);
}

void StatusWindowTest::commandsWaitWhileTheListIsBusy() {
    StatusFixture f;
    const ServerEntry silent = f.serverRow(Behaviour::Silent, kAdded);
    const ServerEntry alive = f.serverRow(Behaviour::Info, kAdded, named("Alive"));
    f.load({silent, alive});
    QVERIFY(f.checkAndWait());
    QVERIFY(f.window->removeButton()->isEnabled());
    QVERIFY(f.window->ownNamesButton()->isEnabled());

    // The edit dialog, the finder and the file dialogs make the list busy
    // while they work on it.
    f.main.window->favs()->selectionModel()->select(f.main.window->model()->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    f.main.window->editSelected();
    QVERIFY(f.main.window->isBusy());
    QCoreApplication::processEvents();
    // The window stays usable while the list is busy. Checking only asks servers and leaves the
    // list alone, so Check stays on while the two commands that change the list are off.
    QVERIFY(f.window->isEnabled());
    QVERIFY(!f.window->removeButton()->isEnabled());
    QVERIFY(!f.window->ownNamesButton()->isEnabled());
    QVERIFY(f.window->checkButton()->isEnabled());
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    // Called directly while the list is busy, both commands do nothing: no question is shown, the
    // queued Yes is left unused and the list keeps both rows.
    f.window->removeSilent();
    f.window->useOwnNames();
    QCOMPARE(f.main.rows(), (ServerEntries{silent, alive}));
    QCOMPARE(f.main.dialogs->shown.size(), 0);

    // Closing the dialog frees the list, and after the event loop turns the commands come back.
    f.main.window->addserver()->close();
    QVERIFY(!f.main.window->isBusy());
    QCoreApplication::processEvents();
    QVERIFY(f.window->removeButton()->isEnabled());
    QVERIFY(f.window->ownNamesButton()->isEnabled());
}

// A full GUI application, since the windows, the key clicks and the clipboard need one.
QTEST_MAIN(StatusWindowTest)
#include "tst_statuswindow.moc"
