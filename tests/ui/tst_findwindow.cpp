// SPDX-License-Identifier: GPL-3.0-or-later
// The Find servers window: the masters the game names, asked on loopback;
// the servers they list checked, filtered and sorted; the chosen ones added
// to the favourites as one change; and nothing sent before Find or after
// Stop.

#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "testmasterserver.h"
#include "teststatusserver.h"

#include "net/masters/masterclient.h"
#include "net/status/statusclient.h"
#include "ui/app/quellan.h"
#include "ui/find/findwindow.h"
#include "ui/find/foundserversmodel.h"
#include "ui/join/joinaction.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/statuscolumns.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHostAddress>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUdpSocket>

#include <memory>
#include <vector>

namespace {

using Behaviour = TestStatusServer::Behaviour;
using Details = TestStatusServer::Details;
using Col = StatusColumns::Column;

constexpr quint32 kLoopback = 0x7f000001;

// The game's own file, with the blocks that name no master around the one
// that does. `masters` are the Master block's lines.
QByteArray wonComm(const QStringList &masters) {
    QByteArray text = "// WON communication servers\r\n"
                      "Titan\r\n{\r\n\t192.0.2.1:6003\r\n}\r\n"
                      "Auth\r\n{\r\n\t// the old auth servers\r\n\t192.0.2.2:7002\r\n}\r\n"
                      "Master\r\n{\r\n";
    // Each master goes on its own tab-indented line, converted to Latin-1.
    for (const QString &master : masters)
        text += "\t" + master.toLatin1() + "\r\n";
    // The Master block is closed and a ModServer block follows it, so the master lines sit between
    // blocks that name no master.
    text += "}\r\nModServer\r\n{\r\n\t192.0.2.3:27011\r\n}\r\n";
    return text;
}

// By default the server runs cstrike on protocol 46 with 16 slots and no bots; fields not set here
// keep the Details defaults.
Details server(const QByteArray &name, const QByteArray &map, int players, int maxPlayers = 16,
               int protocol = 46, const QByteArray &folder = "cstrike") {
    Details details;
    details.name = name;
    details.map = map;
    details.players = players;
    details.maxPlayers = maxPlayers;
    details.protocol = protocol;
    details.folder = folder;
    details.bots = 0;
    return details;
}

struct FindFixture {
    MainWindowFixture main;
    std::vector<std::unique_ptr<TestStatusServer>> servers;
    std::unique_ptr<TestMasterServer> master;
    std::unique_ptr<FindWindow> window;

    // The find window, a child of the main window, is destroyed before the master, servers and
    // main window that it works with.
    ~FindFixture() { window.reset(); }

    // Each server listens on its own loopback port; the returned address is what the master will
    // list. If no port is free, the test stops at once.
    MasterReplies::Address startServer(const Details &details,
                                       Behaviour behaviour = Behaviour::Info) {
        servers.push_back(std::make_unique<TestStatusServer>(behaviour, details));
        if (!servers.back()->listen())
            qFatal("no port on 127.0.0.1 for a test server");
        return {kLoopback, servers.back()->port()};
    }

    // Two addresses per page by default; a second call replaces the earlier master.
    void startMaster(const QList<MasterReplies::Address> &listed, int perPage = 2) {
        MasterReplies::Setup setup;
        setup.addresses = listed;
        setup.perPage = perPage;
        master = std::make_unique<TestMasterServer>(setup);
        if (!master->listen())
            qFatal("no port on 127.0.0.1 for the test master");
    }

    // The game folder names `masters`; the window opens over it.
    void open(const QStringList &masters, const QStringList &setting = {}) {
        const QDir game(main.folder.path());
        for (const char *folder : {"valve", "cstrike", "maps"})
            if (!game.mkpath(QLatin1String(folder)))
                qFatal("cannot make a folder in the test game folder");
        main.folder.write("valve/woncomm.lst", wonComm(masters));
        main.folder.write("valve/liblist.gam", "game \"Half-Life\"\r\n");
        main.folder.write("cstrike/liblist.gam", "game \"Counter-Strike\"\r\n");
        main.folder.write("maps/readme.txt", "not a mod\r\n");
        main.loadFavourites({{"127.0.0.9", "27015", "Mine"}});
        // A non-empty setting is used instead of the masters in woncomm.lst, as
        // theSettingReplacesTheGamesList checks.
        window = std::make_unique<FindWindow>(main.window->commands(), *main.dialogs,
                                              main.folder.path(), setting, main.window.get());
        // Waits of 300 ms per try, and status requests 1 ms apart, keep a run against loopback
        // servers short.
        MasterClient::Pacing masterPacing;
        masterPacing.waitMs = 300;
        window->masterClient().setPacing(masterPacing);
        StatusClient::Pacing statusPacing;
        statusPacing.waitMs = 300;
        statusPacing.sendIntervalMs = 1;
        window->statusClient().setPacing(statusPacing);
        window->show();
    }

    // Returns false if the run has not ended within 20 seconds.
    bool findAndWait() {
        window->find();
        if (!QTest::qWaitFor([this] { return !window->isRunning(); }, 20000))
            return false;
        // The count line follows at the next turn of the event loop.
        QCoreApplication::processEvents();
        return true;
    }

    // Reads the table's own model, so the texts follow the current sort and filter, not the order
    // in which servers were found.
    QStringList shown(int column) const {
        const QAbstractItemModel *model = window->table()->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }

    // Rows are indices of the table's model as shown. Events are processed so the window can react
    // to the selection, such as enabling Add, before the caller checks it.
    void selectShown(const QList<int> &rows) {
        QItemSelectionModel *selection = window->table()->selectionModel();
        selection->clearSelection();
        for (const int row : rows)
            selection->select(window->table()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
    }

    // A master line written as woncomm.lst would hold it, naming the test master by host name.
    QString masterLine() const { return QStringLiteral("localhost:%1").arg(master->port()); }
};

} // namespace

class FindWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheGamesMastersAndModsAndSendsNothingBeforeFind();
    void theSettingReplacesTheGamesList();
    void findsChecksFiltersAndSorts();
    void theGameFilterGoesToTheMaster();
    void addsTheChosenServersAsOneChangeThatTheSaveKeeps();
    void namesTheMastersThatFailed();
    void stopAndCloseEndEverything();
    void joinHandsOverTheServerAndItsAnswer();
};

void FindWindowTest::showsTheGamesMastersAndModsAndSendsNothingBeforeFind() {
    FindFixture f;
    f.startMaster({f.startServer(server("A", "de_dust", 3))});
    f.open({f.masterLine()});
    const QString text = f.window->mastersLabel()->text();
    QVERIFY2(text.contains(f.masterLine()), qPrintable(text));
    QVERIFY2(text.contains("woncomm.lst, line 13"), qPrintable(text));
    // Only the Master block names masters.
    QVERIFY(!text.contains("192.0.2."));
    QComboBox *folders = f.window->folderBox();
    QStringList mods;
    for (int i = 0; i < folders->count(); ++i)
        mods.append(folders->itemText(i));
    QCOMPARE(mods, (QStringList{"any", "cstrike", "valve"}));
    // Wait 200 ms so any request made without Find would have reached the loopback servers before
    // the checks.
    QTest::qWait(200);
    QVERIFY(f.master->received().isEmpty());
    QCOMPARE(f.servers.front()->requests(), 0);
    QVERIFY(f.window->findButton()->isEnabled());
    QVERIFY(!f.window->stopButton()->isEnabled());
}

void FindWindowTest::theSettingReplacesTheGamesList() {
    FindFixture f;
    f.startMaster({f.startServer(server("A", "de_dust", 3))});
    // woncomm.lst names only an unused address, so the one answering server can only have come
    // through the setting.
    f.open({QStringLiteral("192.0.2.77:27010")},
           {QStringLiteral("127.0.0.1:%1").arg(f.master->port())});
    const QString text = f.window->mastersLabel()->text();
    QVERIFY2(text.contains("from the Masters setting"), qPrintable(text));
    QVERIFY(!text.contains("192.0.2.77"));
    QVERIFY(f.findAndWait());
    QCOMPARE(f.shown(Col::Status), QStringList{"answering"});
}

void FindWindowTest::findsChecksFiltersAndSorts() {
    FindFixture f;
    // Five listed addresses at two per page make pages of 2, 2 and 1; the last server has empty
    // Details and never answers.
    f.startMaster({f.startServer(server("Dust all day", "de_dust", 3)),
                   f.startServer(server("Full house", "de_aztec", 16)),
                   f.startServer(server("Nobody home", "cs_office", 0)),
                   f.startServer(server("New engine", "de_dust2", 5, 16, 48)),
                   f.startServer({}, Behaviour::Silent)},
                  2);
    f.open({f.masterLine()});
    // The tester checks the filter model's signals and rows throughout the find and the filtering
    // below.
    QAbstractItemModelTester tester(f.window->filter(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(f.findAndWait());
    // Three pages of two, asked with the sequence of the page before.
    QCOMPARE(f.master->received().size(), 3);
    QCOMPARE(f.shown(Col::Name),
             (QStringList{"Dust all day", "Full house", "Nobody home", "New engine", ""}));
    QCOMPARE(f.shown(Col::Status),
             (QStringList{"answering", "answering", "answering", "answering", "no answer"}));
    QCOMPARE(f.shown(Col::Folder), (QStringList{"cstrike", "cstrike", "cstrike", "cstrike", ""}));
    // All five are checked, and only four answer because the silent server does not.
    QVERIFY2(f.window->countLabel()->text().startsWith("5 servers found, 5 checked, 4 answering"),
             qPrintable(f.window->countLabel()->text()));

    // Players, fewest first: the silent server has none to sort by, and
    // stays last either way.
    f.window->table()->sortByColumn(Col::Players, Qt::AscendingOrder);
    QCOMPARE(f.shown(Col::Name).constLast(), QString());
    QCOMPARE(f.shown(Col::Name).constFirst(), QStringLiteral("Nobody home"));
    f.window->table()->sortByColumn(Col::Players, Qt::DescendingOrder);
    QCOMPARE(f.shown(Col::Name).constFirst(), QStringLiteral("Full house"));
    QCOMPARE(f.shown(Col::Name).constLast(), QString());

    // The empty-server box hides Nobody home and the silent row, leaving 3 of the 5.
    f.window->notEmptyBox()->setChecked(true);
    QCOMPARE(f.shown(Col::Name).size(), 3);
    // Full house is hidden too. The remaining two stay in descending player order: New engine with
    // 5, then Dust all day with 3.
    f.window->notFullBox()->setChecked(true);
    QCOMPARE(f.shown(Col::Name), (QStringList{"New engine", "Dust all day"}));
    // New engine, on protocol 48, is the one row this box hides.
    f.window->hideSteamBox()->setChecked(true);
    QCOMPARE(f.shown(Col::Name), QStringList{"Dust all day"});
    f.window->hideSteamBox()->setChecked(false);
    // DUST2 matches New engine's map de_dust2 regardless of case.
    f.window->filterLine()->setText("DUST2");
    QCOMPARE(f.shown(Col::Name), QStringList{"New engine"});
    // Each word must appear somewhere in the row: de_dust2 has dust but no day, so only Dust all
    // day is left.
    f.window->filterLine()->setText("dust day");
    QCOMPARE(f.shown(Col::Name), QStringList{"Dust all day"});
    // The count line may change later than the rows, so it is polled.
    QTRY_VERIFY2(f.window->countLabel()->text().endsWith(", 1 shown"),
                 qPrintable(f.window->countLabel()->text()));
    // With every filter off, all five rows are back.
    f.window->filterLine()->clear();
    f.window->notEmptyBox()->setChecked(false);
    f.window->notFullBox()->setChecked(false);
    QCOMPARE(f.shown(Col::Name).size(), 5);
}

void FindWindowTest::theGameFilterGoesToTheMaster() {
    FindFixture f;
    f.startMaster({f.startServer(server("A", "de_dust", 3))});
    f.open({f.masterLine()});
    f.window->folderBox()->setCurrentIndex(f.window->folderBox()->findText("cstrike"));
    QVERIFY(f.findAndWait());
    // The folder picked in the box reaches the master as a gamedir filter in the first request.
    QCOMPARE(f.master->received().constFirst(), QByteArray("\x31\0\0\0\0\\gamedir\\cstrike\0", 22));
}

void FindWindowTest::addsTheChosenServersAsOneChangeThatTheSaveKeeps() {
    FindFixture f;
    const MasterReplies::Address a = f.startServer(server("Alpha \"quoted\"", "de_dust", 3));
    // A server with an empty name, which should be added under the default name.
    const MasterReplies::Address b = f.startServer(server("", "de_aztec", 1));
    f.startMaster({a, b});
    f.open({f.masterLine()});
    QVERIFY(f.findAndWait());
    // Nothing is selected yet, so there is nothing to add.
    QVERIFY(!f.window->addButton()->isEnabled());
    f.selectShown({0, 1});
    QVERIFY(f.window->addButton()->isEnabled());
    f.window->addButton()->click();
    const QString portA = QString::number(a.port);
    const QString portB = QString::number(b.port);
    // The existing favourite stays first, and the two found servers follow in the order the master
    // listed them.
    const ServerEntries added{{"127.0.0.9", "27015", "Mine"},
                              {"127.0.0.1", portA, "Alpha \"quoted\""},
                              {"127.0.0.1", portB, "Added by The Tallowmere"}};
    QCOMPARE(f.main.rows(), added);
    // Both are listed now: nothing more to add.
    QVERIFY(!f.window->addButton()->isEnabled());

    // A single undo takes both rows back, so the add was recorded as one change.
    f.main.window->undoafier()->trigger();
    QCOMPARE(f.main.rows(), ServerEntries{added.constFirst()});
    f.main.window->redoafier()->trigger();
    QCOMPARE(f.main.rows(), added);

    f.window->close();
    // The answer to the main window's question about saving at close is Yes.
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.main.window->close());
    const QByteArray saved = f.main.folder.read("favsvrs.dat");
    // Each row, including the quoted name and the default name, must appear in the saved file as
    // its own block.
    for (const ServerEntry &entry : added)
        QVERIFY2(saved.contains(TestGameFolder::favouriteBlock(entry)), qPrintable(entry.name));
}

void FindWindowTest::namesTheMastersThatFailed() {
    FindFixture f;
    f.startMaster({f.startServer(server("A", "de_dust", 3))});
    // A port that is bound and never answers.
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    const QString silentMaster = QStringLiteral("127.0.0.1:%1").arg(silent.localPort());
    // The silent master is listed first, so the run has to get past its failure to reach the real
    // one.
    f.open({silentMaster, f.masterLine()});
    QVERIFY(f.findAndWait());
    QCOMPARE(f.shown(Col::Status), QStringList{"answering"});
    // Only the master that failed is named, and in the same order as it was listed.
    QCOMPARE(f.window->problemsLabel()->text(), silentMaster + ": no answer");

    // Every master silent: the window says so and where else to look.
    FindFixture g;
    // A master that lists nothing is started but never named, so the only master named is the
    // silent one.
    g.startMaster({});
    g.open({silentMaster});
    QVERIFY(g.findAndWait());
    QVERIFY(!g.window->problemsLabel()->isHidden());
    const QString text = g.window->problemsLabel()->text();
    QVERIFY2(text.startsWith(silentMaster + ": no answer\n"), qPrintable(text));
    QVERIFY2(text.contains("Paste addresses"), qPrintable(text));
}

void FindWindowTest::stopAndCloseEndEverything() {
    FindFixture f;
    MasterReplies::Setup endless;
    // A master that keeps sending pages, one address each, so the run does not end by itself.
    endless.fault = MasterReplies::Fault::Endless;
    endless.perPage = 1;
    f.master = std::make_unique<TestMasterServer>(endless);
    QVERIFY(f.master->listen());
    f.open({f.masterLine()});
    MasterClient::Pacing slow = f.window->masterClient().pacing();
    // A longer wait per master request keeps the run going until Stop.
    slow.waitMs = 5000;
    f.window->masterClient().setPacing(slow);
    f.window->find();
    QTRY_VERIFY(!f.master->received().isEmpty());
    QVERIFY(f.window->isRunning());
    QVERIFY(f.window->stopButton()->isEnabled());
    f.window->stopButton()->click();
    QVERIFY(!f.window->isRunning());
    // A request sent just before Stop may still be on its way to the
    // master, which runs in this process: it counts as sent before.
    QTest::qWait(100);
    // The count is taken after any request already in flight has arrived; 300 ms more with no
    // change shows that nothing was sent after Stop.
    const qsizetype asked = f.master->received().size();
    QTest::qWait(300);
    QCOMPARE(f.master->received().size(), asked);
    QVERIFY2(f.window->countLabel()->text().startsWith("Stopped: "),
             qPrintable(f.window->countLabel()->text()));

    // Find works again after Stop; closing the window must end this run just as Stop did.
    f.window->find();
    QTRY_VERIFY(f.master->received().size() > asked);
    f.window->close();
    QVERIFY(!f.window->isRunning());
    QTest::qWait(100);
    const qsizetype afterClose = f.master->received().size();
    QTest::qWait(300);
    QCOMPARE(f.master->received().size(), afterClose);
}

void FindWindowTest::joinHandsOverTheServerAndItsAnswer() {
    FindFixture f;
    const MasterReplies::Address a = f.startServer(server("Alpha", "de_dust", 3));
    f.startMaster({a});
    f.open({f.masterLine()});
    QVERIFY(f.findAndWait());
    QList<std::pair<ServerEntry, QString>> joins;
    QObject::connect(f.window->joinAction(), &JoinAction::joinRequested,
                     [&joins](const ServerEntry &row, const ServerStatus *status) {
                         joins.append({row, status ? status->reply.map : QString()});
                     });
    f.selectShown({0});
    QVERIFY(f.window->joinAction()->isEnabled());
    f.window->table()->setFocus();
    // Return on the focused table asks for a join of the selected row.
    QTest::keyClick(f.window->table(), Qt::Key_Return);
    // The window's own answer goes with the row: the Joiner need not ask.
    QCOMPARE(joins, (QList<std::pair<ServerEntry, QString>>{
                        {{"127.0.0.1", QString::number(a.port), "Alpha"}, "de_dust"}}));
}

QTEST_MAIN(FindWindowTest)
#include "tst_findwindow.moc"
