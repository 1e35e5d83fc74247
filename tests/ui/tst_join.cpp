// SPDX-License-Identifier: GPL-3.0-or-later
// Join from the windows: the status window's button, Enter and menu, the
// main list's menu and Ctrl+J, the question to the server before a Join
// from the list, the server's mod, password and protocol, one game for one
// gesture, what the game is started with, what stands in the way, and the
// game's own favsvrs.dat at the close. A stand-in program takes the place
// of Wine, of hl.exe and of a join command; no game and no Wine ever run.
// Every row that is asked is one of this test's own servers on 127.0.0.1.

#include "core/favfile/favouritessession.h"
#include "core/favfile/gamepaths.h"
#include "core/settings/settingskeys.h"
#include "core/settings/settingsstore.h"
#include "fakewakeclock.h"
#include "joinstandin.h"
#include "listrows.h"
#include "net/status/serverstatus.h"
#include "net/status/statusclient.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "teststatusserver.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/join/joiner.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/statustablemodel.h"
#include "ui/join/joinaction.h"
#include "ui/status/serversortmodel.h"
#include "ui/status/statuswindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <vector>

namespace {

using Behaviour = TestStatusServer::Behaviour;
using Details = TestStatusServer::Details;

const QString kWinePrefix = QStringLiteral("WINEPREFIX");
const QString kSelectOne = QStringLiteral("Select one server to join.");
const QString kNotIPv4 = QStringLiteral("Only a server with a plain IPv4 address, four numbers "
                                        "from 0 to 255 such as 192.0.2.10, can be joined.");
const QString kNotOneServer = QStringLiteral("This address belongs to no single server (0.x.x.x, "
                                             "multicast or broadcast), so it cannot be joined.");
const QString kBadPort =
    QStringLiteral("Only a server whose port is a number from 1 to 65535 can be joined.");
const QString kShellName = QStringLiteral("; rm -rf ~ $(x) `y`");
const QString kStillRunning =
    QStringLiteral("Half-Life, started from The Tallowmere, is still running.");

// A server of the game's first years that runs Half-Life itself and wants
// no password: nothing to ask the player about.
Details firstYears() {
    Details details;
    details.protocol = 46;
    details.folder = "valve";
    details.game = "Half-Life";
    return details;
}

Details runs(const QByteArray &folder, const QByteArray &game, int protocol = 46) {
    Details details = firstYears();
    details.folder = folder;
    details.game = game;
    details.protocol = protocol;
    return details;
}

// Servers of the test's own on 127.0.0.1, each with the row that names it.
struct Servers {
    std::vector<std::unique_ptr<TestStatusServer>> started;

    ServerEntry add(const QString &name, Behaviour behaviour = Behaviour::OldInfoString,
                    Details details = firstYears()) {
        details.name = name.toUtf8();
        started.push_back(std::make_unique<TestStatusServer>(behaviour, details));
        if (!started.back()->listen())
            qFatal("no port on 127.0.0.1 for a test server");
        return {QStringLiteral("127.0.0.1"), QString::number(started.back()->port()), name};
    }
    TestStatusServer &operator[](int index) { return *started.at(std::size_t(index)); }
};

// The address of a row, as the game is given it.
QString addressOf(const ServerEntry &row) {
    return row.address + u':' + row.port;
}

QByteArray favsWith(const QByteArray &middle) {
    return "{\r\n" + middle + "}\r\n";
}

// The ways a user asks for Join.
enum class Way { StatusButton, StatusEnter, StatusKeypadEnter, StatusMenu, MainCtrlJ, MainMenu };

// The main window over a game folder, a status window over its list wired
// to the main window's Join as the program wires it, and the stand-in ready
// to take the game's place, with the test's own PATH and record file in
// this process's environment (the program passes its environment on). No
// WINEPREFIX is inherited unless a test says so.
struct JoinFixture {
    MainWindowFixture main;
    std::unique_ptr<StatusWindow> status;
    JoinStandIn standIn;
    EnvironmentGuard environment;
    std::unique_ptr<FakeWakeClock> clock;
    // What the game writes as it exits, when a test says.
    QTemporaryDir scratch;

    // The list is `rows`, or what `favourites` holds when it is given.
    explicit JoinFixture(const ServerEntries &rows, bool wineOnPath = true,
                         const QByteArray &favourites = {}) {
        if (favourites.isEmpty()) {
            main.loadFavourites(rows);
        } else {
            main.folder.write(QStringLiteral("favsvrs.dat"), favourites);
            main.load();
        }
        status = std::make_unique<StatusWindow>(main.window->commands(), *main.dialogs,
                                                main.window.get());
        QObject::connect(main.window.get(), &QUELLAN::busyChanged, status.get(),
                         &StatusWindow::setListBusy);
        Joiner *joiner = &main.window->joiner();
        QObject::connect(
            status.get(), &StatusWindow::joinRequested, joiner,
            [joiner, window = status.get()](const ServerEntry &row, const ServerStatus *known) {
                joiner->join(row, known, window);
            });
        QObject::connect(joiner, &Joiner::progressChanged, status.get(),
                         &StatusWindow::setJoinProgress);
        main.window->show();
        status->show();
        environment.take(standIn.environment(!wineOnPath));
        environment.unset(kWinePrefix.toLatin1());
#ifdef Q_OS_WIN
        // Windows starts hl.exe itself.
        standIn.copyAs(main.folder.path(), QStringLiteral("hl.exe"));
#else
        if (wineOnPath)
            standIn.onPath(QStringLiteral("wine"));
#endif
    }
    ~JoinFixture() {
        status.reset();
        // The Joiner's client runs on the clock.
        main.window.reset();
    }

    Joiner &joiner() const {
        return main.window->joiner();
    }

    // The Join's question to a server on a clock whose time moves only
    // when the test says, at the program's own pacing.
    void askOnTheFakeClock() {
        clock = std::make_unique<FakeWakeClock>();
        joiner().setClient(new StatusClient(clock.get()));
    }
    // The game writes `bytes` over favsvrs.dat as it exits.
    bool gameWritesAsItExits(const QByteArray &bytes) {
        QFile written(scratch.filePath(QStringLiteral("favsvrs.dat")));
        if (!written.open(QIODevice::WriteOnly) || written.write(bytes) != bytes.size())
            return false;
        written.close();
        environment.set("TALLOWMERE_STANDIN_FAVOURITES",
                        QDir::toNativeSeparators(written.fileName()));
        return true;
    }
    // The game started from here stays running until the test lets it go.
    void holdTheGame() {
        environment.set("TALLOWMERE_STANDIN_HOLD", QDir::toNativeSeparators(standIn.holdPath()));
    }
    // Checks every row in the status window, quickly: the rows are the
    // test's own servers.
    bool check() {
        StatusClient::Pacing pacing;
        pacing.waitMs = 300;
        pacing.sendIntervalMs = 1;
        status->client().setPacing(pacing);
        status->check();
        if (!QTest::qWaitFor([this] { return !status->isChecking(); }, 20000))
            return false;
        QCoreApplication::processEvents();
        return true;
    }

    QString gameFolder() const {
        return SettingsStore().readSetting(QString::fromLatin1(SettingKeys::HLPath));
    }
    // What the game is given for the server `address`, in `folder`, with
    // `middle` (-game and +password) between -console and +connect.
    static QStringList gameArguments(const QString &folder, const QString &address,
                                     const QStringList &middle = {}) {
        const QStringList arguments = QStringList{QStringLiteral("-console")} + middle +
                                      QStringList{QStringLiteral("+connect"), address};
#ifdef Q_OS_WIN
        Q_UNUSED(folder)
        return arguments;
#else
        return QStringList{GamePaths::inFolder(folder, QStringLiteral("hl.exe"))} + arguments;
#endif
    }

    // Selects rows of the list (0-based) in both windows.
    void select(const QList<int> &rows) {
        QItemSelectionModel *table = status->table()->selectionModel();
        QItemSelectionModel *list = main.window->favs()->selectionModel();
        table->clearSelection();
        list->clearSelection();
        for (const int row : rows) {
            table->select(status->sorted()->mapFromSource(status->model()->index(row, 0)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
            list->select(main.window->model()->index(row, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        if (!rows.isEmpty()) {
            table->setCurrentIndex(
                status->sorted()->mapFromSource(status->model()->index(rows.constFirst(), 0)),
                QItemSelectionModel::NoUpdate);
        }
        // The status window's commands follow at the next turn of the loop.
        QCoreApplication::processEvents();
    }

    // The main window active, with the list focused, for its shortcuts. The
    // status window, which the main window owns, took the focus when it was
    // shown; a window counts as active while a window it owns is, so the
    // test waits for the main window itself.
    void focusTheList() {
        QCoreApplication::processEvents();
        main.window->activateWindow();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == main.window.get(); }))
            qWarning("the main window did not become active");
        main.window->favs()->setFocus();
    }

    void join(Way way) {
        switch (way) {
        case Way::StatusButton:
            status->joinButton()->click();
            break;
        case Way::StatusEnter:
            QTest::keyClick(status->table(), Qt::Key_Return);
            break;
        case Way::StatusKeypadEnter:
            QTest::keyClick(status->table(), Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Way::StatusMenu:
            status->joinAction()->trigger();
            break;
        case Way::MainCtrlJ:
            focusTheList();
            QTest::keyClick(main.window->favs(), Qt::Key_J, Qt::ControlModifier);
            break;
        case Way::MainMenu:
            main.window->listMenu()->actions().constFirst()->trigger();
            break;
        }
    }

    // Lets a Join that asks its server first come to its end.
    bool waitForTheAnswer() const {
        return QTest::qWaitFor([this] { return !joiner().isAsking(); }, 20000);
    }

    // Every text the program has stored: the settings and the game
    // folder's files.
    QByteArray everythingStored() const {
        QByteArray all;
        const std::unique_ptr<QSettings> settings = SettingsStore::openBackend();
        for (const QString &key : settings->allKeys())
            all += key.toUtf8() + '=' + settings->value(key).toString().toUtf8() + '\n';
        QDir folder(main.folder.path());
        for (const QString &name : folder.entryList(QDir::Files))
            all += main.folder.read(name);
        return all;
    }
};

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(ServerEntries)
Q_DECLARE_METATYPE(Behaviour)
Q_DECLARE_METATYPE(Details)
Q_DECLARE_METATYPE(std::optional<QString>)

class JoinTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyWayStartsTheGameOnTheSelectedServer_data();
    void everyWayStartsTheGameOnTheSelectedServer();
    void theListsMenuAndTheServersMenuOfferJoin();
    void theMainWindowsJoinWaitsWhileTheListIsBusy();
    void winePrefixFollowsTheGameFolder_data();
    void winePrefixFollowsTheGameFolder();
    void joinCommandWithThePlaceholders();
    void rowsThatCannotBeJoined_data();
    void rowsThatCannotBeJoined();
    void shellCharactersInANameNeverReachTheCommand_data();
    void shellCharactersInANameNeverReachTheCommand();
    void whatStandsInTheWayIsToldInAWarning_data();
    void whatStandsInTheWayIsToldInAWarning();
    void theServersReplyDecidesTheJoin_data();
    void theServersReplyDecidesTheJoin();
    void aSilentServerIsAskedAsTheCheckAsksIt_data();
    void aSilentServerIsAskedAsTheCheckAsksIt();
    void theStatusWindowJoinsWithTheAnswerItHas();
    void theProtocolCellWarnsOfSteamServers();
    void oneGestureStartsOneGame_data();
    void oneGestureStartsOneGame();
    void closingWhileTheGameRuns_data();
    void closingWhileTheGameRuns();
    void theGamesOwnSaveIsMergedAtClose();
    void theListIsOfferedToTheGameBeforeItStarts_data();
    void theListIsOfferedToTheGameBeforeItStarts();
    void theSaveBeforeTheGameMergesAnOutsideChange();
};

void JoinTest::initTestCase() {
    qRegisterMetaType<Way>();
}

void JoinTest::everyWayStartsTheGameOnTheSelectedServer_data() {
    QTest::addColumn<Way>("way");
    QTest::newRow("status window: the Join button") << Way::StatusButton;
    QTest::newRow("status window: Enter on the row") << Way::StatusEnter;
    QTest::newRow("status window: keypad Enter on the row") << Way::StatusKeypadEnter;
    QTest::newRow("status window: the table's menu") << Way::StatusMenu;
    QTest::newRow("main list: Ctrl+J") << Way::MainCtrlJ;
    QTest::newRow("main list: its right-click menu") << Way::MainMenu;
}

// No check has run: from either window the server is asked once before the
// game starts on it.
void JoinTest::everyWayStartsTheGameOnTheSelectedServer() {
    QFETCH(Way, way);
    Servers servers;
    const ServerEntries rows = {servers.add("Alpha"), servers.add("Bravo"), servers.add("Charlie")};
    JoinFixture f(rows);
    f.select({1});
    QVERIFY(f.status->joinButton()->isEnabled());
    QVERIFY(f.main.window->joinAction()->isEnabled());

    f.join(way);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments, JoinFixture::gameArguments(f.gameFolder(), addressOf(rows[1])));
    QVERIFY2(JoinStandIn::sameFolder(run->folder, f.gameFolder()), qPrintable(run->folder));
#ifndef Q_OS_WIN
    QVERIFY(JoinStandIn::sameFolder(run->program, f.standIn.binFolder() + "/wine"));
    // The test's game folder lies in no Wine prefix.
    QVERIFY(!run->has(kWinePrefix));
#endif
    QVERIFY(f.main.dialogs->shown.isEmpty());
    // One start, and the program went on without waiting for it.
    QCOMPARE(f.standIn.runs().size(), 1);
    QCOMPARE(f.main.rows(), rows);
    // Only the joined server was asked, with one try.
    QCOMPARE(servers[0].received().size(), 0);
    QCOMPARE(servers[1].requests(), 1);
    QCOMPARE(servers[2].received().size(), 0);
}

void JoinTest::theListsMenuAndTheServersMenuOfferJoin() {
    JoinFixture f({{"127.0.0.1", "27015", "Alpha"}, {"127.0.0.2", "27016", "Bravo"}});
    QMenu *menu = f.main.window->listMenu();
    QCOMPARE(menu->actions().size(), 1);
    QAction *join = menu->actions().constFirst();
    QCOMPARE(join, f.main.window->joinAction());
    QCOMPARE(join->text().remove(u'&'), QStringLiteral("Join server"));
    QCOMPARE(join->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    QVERIFY(f.main.control<QMenu>("serverser")->actions().contains(join));
    // A right-click in the list opens it.
    QVERIFY(QTest::qWaitForWindowExposed(f.main.window.get()));
    QCOMPARE(f.main.window->favs()->contextMenuPolicy(), Qt::CustomContextMenu);
    emit f.main.window->favs()->customContextMenuRequested(QPoint(10, 10));
    QTRY_VERIFY(menu->isVisible());
    menu->close();
    // The status window's table has it too.
    QVERIFY(f.status->table()->actions().contains(f.status->joinAction()));
    QCOMPARE(f.status->joinButton()->text(), QStringLiteral("&Join"));
}

// The edit dialog works on the list: the main window's commands wait, Join
// with them; the status window's Join, which changes nothing, goes on.
void JoinTest::theMainWindowsJoinWaitsWhileTheListIsBusy() {
    Servers servers;
    const ServerEntries rows = {servers.add("Alpha"), servers.add("Bravo")};
    JoinFixture f(rows);
    f.select({0});
    QVERIFY(f.main.window->joinAction()->isEnabled());
    f.main.window->editSelected();
    QVERIFY(f.main.window->addserver());
    QVERIFY(f.main.window->isBusy());
    QVERIFY(!f.main.window->joinAction()->isEnabled());
    f.join(Way::MainCtrlJ);
    QVERIFY(!f.joiner().isAsking());
    f.select({1});
    QVERIFY(!f.main.window->joinAction()->isEnabled());
    QVERIFY(f.status->joinButton()->isEnabled());
    f.join(Way::StatusButton);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments, JoinFixture::gameArguments(f.gameFolder(), addressOf(rows[1])));
    QCOMPARE(f.standIn.runs().size(), 1);
    QCOMPARE(servers[0].received().size(), 0);

    f.main.window->addserver()->close();
    QVERIFY(!f.main.window->isBusy());
    QVERIFY(f.main.window->joinAction()->isEnabled());
}

// `game` is a folder under a temporary root; drive_c is made in `prefix`
// when it is not empty.
void JoinTest::winePrefixFollowsTheGameFolder_data() {
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("inherited");
    QTest::addColumn<QString>("expected");
    QTest::newRow("inside a prefix") << "wine/drive_c/Games/Half-Life"
                                     << "wine"
                                     << ""
                                     << "wine";
    QTest::newRow("inside a prefix, another one inherited") << "wine/drive_c/Games/Half-Life"
                                                            << "wine"
                                                            << "/elsewhere"
                                                            << "wine";
    QTest::newRow("outside a prefix") << "games/Half-Life"
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("outside, the user's own prefix kept") << "games/Half-Life"
                                                         << ""
                                                         << "/home/me/.wine-hl"
                                                         << "/home/me/.wine-hl";
}

void JoinTest::winePrefixFollowsTheGameFolder() {
#ifdef Q_OS_WIN
    QSKIP("Windows starts hl.exe itself, with no Wine prefix");
#else
    QFETCH(QString, game);
    QFETCH(QString, prefix);
    QFETCH(QString, inherited);
    QFETCH(QString, expected);
    Servers servers;
    const ServerEntry alpha = servers.add("Alpha");
    JoinFixture f({alpha});
    QTemporaryDir root;
    const QString gameFolder = QDir::cleanPath(root.filePath(game));
    QVERIFY(QDir().mkpath(gameFolder));
    if (!prefix.isEmpty())
        QVERIFY(QDir().mkpath(root.filePath(prefix + "/drive_c")));
    QFile exe(gameFolder + "/hl.exe");
    QVERIFY(exe.open(QIODevice::WriteOnly));
    exe.close();
    f.main.folder.setSetting("HLPath", gameFolder);
    if (!inherited.isEmpty())
        f.environment.set(kWinePrefix.toLatin1(), inherited);

    f.select({0});
    f.join(Way::StatusButton);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments, JoinFixture::gameArguments(gameFolder, addressOf(alpha)));
    QVERIFY(JoinStandIn::sameFolder(run->folder, gameFolder));
    QCOMPARE(run->has(kWinePrefix), !expected.isEmpty());
    if (expected.startsWith(u'/'))
        QCOMPARE(run->value(kWinePrefix), expected);
    else if (!expected.isEmpty())
        QCOMPARE(run->value(kWinePrefix), QDir::cleanPath(root.filePath(expected)));
#endif
}

// The server runs an installed mod and wants a password: a join command
// gets both through its placeholders.
void JoinTest::joinCommandWithThePlaceholders() {
    Servers servers;
    Details details = runs("cstrk13", "Counter-Strike");
    details.password = true;
    const ServerEntry alpha = servers.add("Alpha");
    const ServerEntry bravo = servers.add("Bravo", Behaviour::OldInfo, details);
    // Wine is on the PATH too, and left alone.
    JoinFixture f({alpha, bravo});
    QVERIFY(QDir(f.main.folder.path()).mkdir("cstrk13"));
    f.standIn.onPath(QStringLiteral("my-hl"));
    const QStringList command = {
        "my-hl",          "--server", "{address}", "--port={port}", "+connect {address}:{port}",
        "{folder}/valve", "{other}",  "-game",     "{game}",        "+password",
        "{password}"};
    writeSettingList(QString::fromLatin1(SettingKeys::JoinCommand), command);
    f.main.dialogs->passwords.enqueue(QStringLiteral("open sesame"));
    f.select({1});
    f.join(Way::MainMenu);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    const QString folder = f.gameFolder();
    const QString port = bravo.port;
    QCOMPARE(run->arguments,
             (QStringList{"--server", "127.0.0.1", "--port=" + port, "+connect 127.0.0.1:" + port,
                          folder + "/valve", "{other}", "-game", "cstrk13", "+password",
                          "open sesame"}));
    QVERIFY(JoinStandIn::sameFolder(run->folder, folder));
#ifdef Q_OS_WIN
    const QString program = f.standIn.binFolder() + "/my-hl.exe";
#else
    const QString program = f.standIn.binFolder() + "/my-hl";
#endif
    QVERIFY2(JoinStandIn::sameFolder(run->program, program), qPrintable(run->program));
    QVERIFY(f.main.dialogs->shown.isEmpty());

    // A server with neither: both pairs of words are left out.
    QVERIFY(QTest::qWaitFor([&f] { return !f.joiner().isGameRunning(); }, 60000));
    f.select({0});
    f.join(Way::MainMenu);
    QVERIFY(QTest::qWaitFor([&f] { return f.standIn.runs().size() == 2; }, 60000));
    QCOMPARE(f.standIn.runs().at(1).arguments,
             (QStringList{"--server", "127.0.0.1", "--port=" + alpha.port,
                          "+connect 127.0.0.1:" + alpha.port, folder + "/valve", "{other}"}));
}

// The rows of the list, the rows selected, and what Join's tooltip then
// says in both windows; empty when Join is available.
void JoinTest::rowsThatCannotBeJoined_data() {
    QTest::addColumn<ServerEntries>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("why");
    const ServerEntries plain = {{"127.0.0.1", "27015", "Alpha"}, {"127.0.0.2", "27016", "Bravo"}};
    QTest::newRow("nothing selected") << plain << QList<int>{} << kSelectOne;
    QTest::newRow("two selected") << plain << QList<int>{0, 1} << kSelectOne;
    QTest::newRow("one selected") << plain << QList<int>{1} << QString();
    QTest::newRow("a host name") << ServerEntries{{"hl.example.invalid", "27015", "Named"}}
                                 << QList<int>{0} << kNotIPv4;
    QTest::newRow("a command after the address")
        << ServerEntries{{"127.0.0.1; rm -rf ~", "27015", "Bad"}} << QList<int>{0} << kNotIPv4;
    QTest::newRow("leading space")
        << ServerEntries{{" 127.0.0.1", "27015", "Bad"}} << QList<int>{0} << kNotIPv4;
    QTest::newRow("group past 255")
        << ServerEntries{{"127.0.0.256", "27015", "Bad"}} << QList<int>{0} << kNotIPv4;
    QTest::newRow("broadcast") << ServerEntries{{"255.255.255.255", "27015", "Blank"}}
                               << QList<int>{0} << kNotOneServer;
    QTest::newRow("this network") << ServerEntries{{"0.0.0.0", "27015", "Zero"}} << QList<int>{0}
                                  << kNotOneServer;
    QTest::newRow("port 0") << ServerEntries{{"127.0.0.1", "0", "Bad"}} << QList<int>{0}
                            << kBadPort;
    QTest::newRow("port past 65535")
        << ServerEntries{{"127.0.0.1", "65536", "Bad"}} << QList<int>{0} << kBadPort;
    QTest::newRow("port with a command")
        << ServerEntries{{"127.0.0.1", "27015 -game x", "Bad"}} << QList<int>{0} << kBadPort;
}

void JoinTest::rowsThatCannotBeJoined() {
    QFETCH(ServerEntries, rows);
    QFETCH(QList<int>, selected);
    QFETCH(QString, why);
    JoinFixture f(rows);
    f.select(selected);
    QPushButton *button = f.status->joinButton();
    QAction *action = f.main.window->joinAction();
    QCOMPARE(button->isEnabled(), why.isEmpty());
    QCOMPARE(f.status->joinAction()->isEnabled(), why.isEmpty());
    QCOMPARE(action->isEnabled(), why.isEmpty());
    if (why.isEmpty()) {
        QCOMPARE(button->toolTip(),
                 QStringLiteral("Starts Half-Life connected to the selected server (Enter)."));
        QCOMPARE(action->toolTip(),
                 QStringLiteral("Starts Half-Life connected to the selected server (Ctrl+J)."));
        return;
    }
    QCOMPARE(button->toolTip(), why);
    QCOMPARE(action->toolTip(), why);

    // Nor do the keys or a stray call ask or start anything.
    f.join(Way::StatusEnter);
    f.join(Way::MainCtrlJ);
    f.status->joinSelected();
    f.main.window->joinSelected();
    QVERIFY(!f.joiner().isAsking());
    QVERIFY(f.main.dialogs->shown.isEmpty());

    // Then one server selected alone: Join starts it, and it is the only
    // start there was.
    Servers servers;
    const ServerEntry charlie = servers.add("Charlie");
    f.main.window->model()->replaceEntries({charlie});
    f.select({0});
    QVERIFY(action->isEnabled());
    QVERIFY(button->isEnabled());
    // The list is no longer the file's: the offer to save it first is
    // declined.
    f.main.dialogs->answers.enqueue(QMessageBox::No);
    f.join(Way::StatusButton);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments, JoinFixture::gameArguments(f.gameFolder(), addressOf(charlie)));
    QCOMPARE(f.standIn.runs().size(), 1);
}

void JoinTest::shellCharactersInANameNeverReachTheCommand_data() {
    QTest::addColumn<QStringList>("joinCommand");
    QTest::newRow("the game's own command line") << QStringList{};
    QTest::newRow("a join command") << QStringList{"my-hl", "{address}", "{port}", "{folder}"};
}

void JoinTest::shellCharactersInANameNeverReachTheCommand() {
    QFETCH(QStringList, joinCommand);
    Servers servers;
    const ServerEntry shell = servers.add(kShellName);
    JoinFixture f({shell});
    f.standIn.onPath(QStringLiteral("my-hl"));
    if (!joinCommand.isEmpty())
        writeSettingList(QString::fromLatin1(SettingKeys::JoinCommand), joinCommand);
    f.select({0});
    f.join(Way::StatusButton);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    const QStringList expected = joinCommand.isEmpty()
                                     ? JoinFixture::gameArguments(f.gameFolder(), addressOf(shell))
                                     : QStringList{"127.0.0.1", shell.port, f.gameFolder()};
    QCOMPARE(run->arguments, expected);
    // Nothing of the name anywhere else the started program can see.
    for (const char *part : {"$(x)", "`y`", "rm -rf"}) {
        for (const QString &name : run->environment.keys())
            QVERIFY2(!run->value(name).contains(QLatin1String(part)), qPrintable(name));
    }
    // Nothing ran that the name might have asked for.
    QCOMPARE(f.standIn.runs().size(), 1);
    QCOMPARE(f.main.rows(), ServerEntries{shell});
}

// What stands in the way, and what the Warning box must say of it: each
// text in `told` appears in it, "{folder}" being the game folder and
// "{settings}" the settings store.
void JoinTest::whatStandsInTheWayIsToldInAWarning_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("wineOnly");
    QTest::newRow("no wine on the path")
        << "no wine"
        << QStringList{"Half-Life could not be started: Wine was not found.",
                       "no program called \"wine\" is on the path",
                       "sudo apt install wine",
                       "JoinCommand",
                       "{settings}",
                       "{address}:{port}"}
        << true;
    QTest::newRow("no hl.exe in the game folder")
        << "no game"
        << QStringList{"Half-Life could not be started: hl.exe is not in the game folder.",
                       "{folder}"}
        << false;
    QTest::newRow("no game folder")
        << "no folder"
        << QStringList{"Half-Life could not be started: the game folder is not there.",
                       "File > Preferences"}
        << false;
    QTest::newRow("a join command whose program is nowhere")
        << "no command program"
        << QStringList{"The join command could not be started: its program was not found.",
                       "no-such-hl", "JoinCommand", "{settings}"}
        << false;
    QTest::newRow("a join command whose program is no program")
        << "not a program"
        << QStringList{"The join command could not be started.", "{folder}", "not-a-program.exe"}
        << false;
}

void JoinTest::whatStandsInTheWayIsToldInAWarning() {
    QFETCH(QString, setup);
    QFETCH(QStringList, told);
    QFETCH(bool, wineOnly);
#ifdef Q_OS_WIN
    if (wineOnly)
        QSKIP("Windows starts hl.exe itself, without Wine");
#else
    Q_UNUSED(wineOnly)
#endif
    Servers servers;
    JoinFixture f({servers.add("Alpha")}, setup != QLatin1String("no wine"));
    QString folder = f.gameFolder();
    const auto command = [](const QStringList &words) {
        writeSettingList(QString::fromLatin1(SettingKeys::JoinCommand), words);
    };
    if (setup == QLatin1String("no game")) {
        QVERIFY(QFile::remove(f.main.folder.file("hl.exe")));
    } else if (setup == QLatin1String("no folder")) {
        folder = QDir::toNativeSeparators(f.main.folder.file("gone"));
        f.main.folder.setSetting("HLPath", folder);
    } else if (setup == QLatin1String("no command program")) {
        command({"no-such-hl", "{address}"});
    } else if (setup == QLatin1String("not a program")) {
        // There, but neither a program of this system nor one it may run.
        f.main.folder.write("not-a-program.exe", "not a program");
        QFile::setPermissions(f.main.folder.file("not-a-program.exe"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        command({"./not-a-program.exe", "{address}"});
    }

    f.select({0});
    f.join(Way::StatusButton);
    QVERIFY(f.waitForTheAnswer());
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown box = f.main.dialogs->shown.constFirst();
    QCOMPARE(box.icon, UserDialogs::Icon::Warning);
    QCOMPARE(box.title, QStringLiteral("Warning:"));
    QCOMPARE(box.buttons, QMessageBox::Ok);
    const QString settingsFile = QDir::toNativeSeparators(SettingsStore::openBackend()->fileName());
    for (QString text : told) {
        text.replace(QLatin1String("{folder}"), QDir::toNativeSeparators(folder));
        text.replace(QLatin1String("{settings}"), settingsFile);
        QVERIFY2(box.text.contains(text), qPrintable(box.text + "\n-- lacks --\n" + text));
    }
    QVERIFY(f.standIn.runs().isEmpty());
    // The main window's Join tells the same, over its own window.
    f.main.dialogs->clear();
    f.join(Way::MainMenu);
    QVERIFY(f.waitForTheAnswer());
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    QCOMPARE(f.main.dialogs->shown.constFirst().text, box.text);
}

// A Join from the main list asks the server first, and what its reply says
// decides the rest: the questions asked (each text with "{address}" for the
// server's and "{folder}" for the game folder), the button Enter gives
// each, the answers given, the passwords typed (an empty entry cancels the
// dialog) and the reasons given for those refused, and what the game is
// started with between -console and +connect, or `started` false.
void JoinTest::theServersReplyDecidesTheJoin_data() {
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<Details>("details");
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QList<int>>("defaults");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QList<std::optional<QString>>>("typed");
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("middle");
    const QStringList mods = {"valve", "cstrike", "cstrk13"};
    const QList<int> none;
    const QList<std::optional<QString>> noPasswords;
    const int joinAnyway = Joiner::kJoinAnyway;
    const int cancel = QMessageBox::Cancel;
    const QString notInstalled =
        "This server runs %1 (folder %2), which is not installed in {folder}.";

    QTest::newRow("the game's first years, Half-Life itself: nothing asked")
        << Behaviour::OldInfoString << firstYears() << mods << QStringList{} << none << none
        << noPasswords << QStringList{} << true << QStringList{};
    QTest::newRow("cstrike, from an 'm' reply")
        << Behaviour::OldInfo << runs("cstrike", "Counter-Strike") << mods << QStringList{} << none
        << none << noPasswords << QStringList{} << true << QStringList{"-game", "cstrike"};
    QTest::newRow("CStrike in the reply, cstrike on disk")
        << Behaviour::OldInfo << runs("CStrike", "Counter-Strike") << mods << QStringList{} << none
        << none << noPasswords << QStringList{} << true << QStringList{"-game", "cstrike"};
    QTest::newRow("a renamed release, cstrk13, from an info string")
        << Behaviour::OldInfoString << runs("cstrk13", "Counter-Strike") << mods << QStringList{}
        << none << none << noPasswords << QStringList{} << true << QStringList{"-game", "cstrk13"};
    QTest::newRow("a mod that is not installed: Join anyway, without -game")
        << Behaviour::OldInfo << runs("dmc", "Deathmatch Classic") << mods
        << QStringList{notInstalled.arg("Deathmatch Classic", "dmc")} << QList<int>{cancel}
        << QList<int>{joinAnyway} << noPasswords << QStringList{} << true << QStringList{};
    QTest::newRow("a mod that is not installed: Cancel")
        << Behaviour::OldInfoString << runs("tfc", "Team Fortress Classic") << mods
        << QStringList{notInstalled.arg("Team Fortress Classic", "tfc")} << QList<int>{cancel}
        << QList<int>{cancel} << noPasswords << QStringList{} << false << QStringList{};
    QTest::newRow("a folder that leads out, even when it is there")
        << Behaviour::OldInfo << runs("../x", "Counter-Strike") << QStringList{"x"}
        << QStringList{notInstalled.arg("Counter-Strike", "../x")} << QList<int>{cancel}
        << QList<int>{joinAnyway} << noPasswords << QStringList{} << true << QStringList{};
    QTest::newRow("a folder that reads as an option")
        << Behaviour::OldInfoString << runs("-dev", "Counter-Strike") << QStringList{"-dev"}
        << QStringList{notInstalled.arg("Counter-Strike", "-dev")} << QList<int>{cancel}
        << QList<int>{joinAnyway} << noPasswords << QStringList{} << true << QStringList{};
    QTest::newRow("protocol 48, the Steam version's: Join anyway")
        << Behaviour::Info << runs("valve", "Half-Life", 48) << mods
        << QStringList{"Steamy speaks network protocol 48, the Steam version's; Half-Life "
                       "1.1.0.4 (the pre-Steam game) cannot join it."}
        << QList<int>{cancel} << QList<int>{joinAnyway} << noPasswords << QStringList{} << true
        << QStringList{};
    QTest::newRow("protocol 47: Cancel")
        << Behaviour::OldInfo << runs("cstrike", "Counter-Strike", 47) << mods
        << QStringList{"Steamy speaks network protocol 47, the Steam version's; Half-Life "
                       "1.1.0.4 (the pre-Steam game) cannot join it."}
        << QList<int>{cancel} << QList<int>{cancel} << noPasswords << QStringList{} << false
        << QStringList{};

    Details locked = runs("cstrk13", "Counter-Strike");
    locked.password = true;
    QTest::newRow("a password") << Behaviour::OldInfo << locked << mods << QStringList{} << none
                                << none << QList<std::optional<QString>>{QString("open sesame")}
                                << QStringList{} << true
                                << QStringList{"-game", "cstrk13", "+password", "open sesame"};
    QTest::newRow("a password with ; and one with \", refused, then one taken")
        << Behaviour::OldInfoString << locked << mods << QStringList{} << none << none
        << QList<std::optional<QString>>{QString("pw;quit"), QString("pw\"x"), QString("sesame")}
        << QStringList{"The game's console would end the command at \";\" and run the rest as a "
                       "command of its own, so a password with \";\" cannot be passed to the "
                       "game.",
                       "The game's console reads a double quote (\") as the start or end of a "
                       "quoted word, so a password with one cannot be passed to the game."}
        << true << QStringList{"-game", "cstrk13", "+password", "sesame"};
    QTest::newRow("the password dialog cancelled")
        << Behaviour::OldInfo << locked << mods << QStringList{} << none << none
        << QList<std::optional<QString>>{std::nullopt} << QStringList{} << false << QStringList{};
    Details everything = locked;
    everything.protocol = 48;
    everything.folder = "dmc";
    everything.game = "Deathmatch Classic";
    QTest::newRow("all three, in order")
        << Behaviour::Info << everything << mods
        << QStringList{"Steamy speaks network protocol 48, the Steam version's; Half-Life "
                       "1.1.0.4 (the pre-Steam game) cannot join it.",
                       notInstalled.arg("Deathmatch Classic", "dmc")}
        << QList<int>{cancel, cancel} << QList<int>{joinAnyway, joinAnyway}
        << QList<std::optional<QString>>{QString("secret")} << QStringList{} << true
        << QStringList{"+password", "secret"};
}

void JoinTest::theServersReplyDecidesTheJoin() {
    QFETCH(Behaviour, behaviour);
    QFETCH(Details, details);
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, questions);
    QFETCH(QList<int>, defaults);
    QFETCH(QList<int>, answers);
    QFETCH(QList<std::optional<QString>>, typed);
    QFETCH(QStringList, refusals);
    QFETCH(bool, started);
    QFETCH(QStringList, middle);
    Servers servers;
    const ServerEntry row = servers.add("Steamy", behaviour, details);
    JoinFixture f({row});
    for (const QString &folder : onDisk)
        QVERIFY(QDir(f.main.folder.path()).mkdir(folder));
    for (const int answer : answers)
        f.main.dialogs->answers.enqueue(QMessageBox::StandardButton(answer));
    for (const std::optional<QString> &password : typed)
        f.main.dialogs->passwords.enqueue(password);
    QSignalSpy starts(&f.joiner(), &Joiner::gameStarted);

    f.select({0});
    f.join(Way::MainCtrlJ);
    QVERIFY(f.joiner().isAsking());
    QVERIFY(f.waitForTheAnswer());
    QCOMPARE(servers[0].requests(), 1);

    QStringList asked;
    QList<int> asDefault;
    for (const ScriptedDialogs::Shown &box : std::as_const(f.main.dialogs->shown)) {
        asked.append(box.text);
        asDefault.append(box.defaultButton);
        QCOMPARE(box.icon, UserDialogs::Icon::Warning);
        QCOMPARE(box.buttons, Joiner::kJoinAnyway | QMessageBox::Cancel);
        QCOMPARE(box.caption(Joiner::kJoinAnyway), QStringLiteral("&Join anyway"));
    }
    for (QString &question : questions)
        question.replace("{folder}", QDir::toNativeSeparators(f.gameFolder()));
    QCOMPARE(asked, questions);
    QCOMPARE(asDefault, defaults);
    QCOMPARE(f.main.dialogs->passwordsAsked.size(), typed.isEmpty() ? 0 : 1);
    if (!typed.isEmpty()) {
        QCOMPARE(f.main.dialogs->passwordsAsked.constFirst().refusals, refusals);
        QVERIFY(f.main.dialogs->passwordsAsked.constFirst().text.contains(addressOf(row)));
    }
    QVERIFY(f.main.dialogs->passwords.isEmpty());
    QCOMPARE(f.main.dialogs->unscripted, 0);

    QCOMPARE(starts.size(), started ? 1 : 0);
    if (started) {
        const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
        QVERIFY(run);
        QCOMPARE(run->arguments,
                 JoinFixture::gameArguments(f.gameFolder(), addressOf(row), middle));
    }
    QVERIFY(f.standIn.runs().size() <= 1);
    // The password went to the game and nowhere else.
    for (const std::optional<QString> &password : typed) {
        if (password)
            QVERIFY2(!f.everythingStored().contains(password->toUtf8()), qPrintable(*password));
    }
}

// A server that stays silent is asked as a status check asks it: the same
// tries, each waited for as long, before the player is asked whether to
// start all the same. Meanwhile the list stays usable and a line says what
// Join waits for.
void JoinTest::aSilentServerIsAskedAsTheCheckAsksIt_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("started");
    QTest::newRow("Yes: the game starts, without -game") << int(QMessageBox::Yes) << true;
    QTest::newRow("No: nothing starts") << int(QMessageBox::No) << false;
}

void JoinTest::aSilentServerIsAskedAsTheCheckAsksIt() {
    QFETCH(int, answer);
    QFETCH(bool, started);
    Servers servers;
    const ServerEntry silent = servers.add("Silent", Behaviour::Silent);
    JoinFixture f({silent});
    f.askOnTheFakeClock();
    QSignalSpy starts(&f.joiner(), &Joiner::gameStarted);
    f.select({0});
    const int outerHeight = f.main.window->outerHeight();
    f.join(Way::MainMenu);

    // The line sits at the right of the menu bar, which keeps its height:
    // the list's layout does not move.
    const QString asking = "Asking " + addressOf(silent) + " …";
    QCOMPARE(f.main.window->joinProgress()->text(), asking);
    QCoreApplication::processEvents();
    QMenuBar *bar = f.main.window->menuBar();
    QLabel *line = f.main.window->joinProgress();
    QVERIFY(line->isVisibleTo(f.main.window.get()));
    QVERIFY(bar->rect().contains(QRect(line->mapTo(bar, QPoint(0, 0)), line->size())));
    QVERIFY(line->width() >= line->sizeHint().width());
    QCOMPARE(f.main.window->outerHeight(), outerHeight);
    QCOMPARE(f.status->joinProgress()->text(), asking);
    QVERIFY(f.status->joinProgress()->isVisibleTo(f.status.get()));
    QVERIFY(!f.main.window->isBusy());
    QVERIFY(f.main.window->favs()->isEnabled());
    QVERIFY(f.main.window->joinAction()->isEnabled());

    const StatusClient::Pacing pacing;
    QTRY_COMPARE(servers[0].requests(), 1);
    f.clock->advanceMs(qint64(pacing.tries) * pacing.waitMs - 1);
    QVERIFY(f.main.dialogs->shown.isEmpty());
    QVERIFY(f.joiner().isAsking());
    f.main.dialogs->answers.enqueue(QMessageBox::StandardButton(answer));
    f.clock->advanceMs(1);
    QVERIFY(!f.joiner().isAsking());
    QTRY_COMPARE(servers[0].requests(), pacing.tries);

    QCOMPARE(f.main.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown question = f.main.dialogs->shown.constFirst();
    QCOMPARE(question.text,
             addressOf(silent) + " did not answer. Start the game and connect all the same?");
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QVERIFY(!line->isVisibleTo(f.main.window.get()));
    QVERIFY(!f.status->joinProgress()->isVisibleTo(f.status.get()));

    QCOMPARE(starts.size(), started ? 1 : 0);
    if (started) {
        const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
        QVERIFY(run);
        QCOMPARE(run->arguments, JoinFixture::gameArguments(f.gameFolder(), addressOf(silent)));
    }
}

// A row the window has an answer for is joined with it, without asking
// again; a row it has none for is asked first.
void JoinTest::theStatusWindowJoinsWithTheAnswerItHas() {
    Servers servers;
    const ServerEntry mod = servers.add("Mod", Behaviour::OldInfo, runs("cstrk13", "CS 1.3"));
    JoinFixture f({mod});
    QVERIFY(QDir(f.main.folder.path()).mkdir("cstrk13"));
    QVERIFY(f.check());
    const int asked = servers[0].requests();
    f.select({0});
    f.join(Way::StatusEnter);
    QVERIFY(!f.joiner().isAsking());
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments,
             JoinFixture::gameArguments(f.gameFolder(), addressOf(mod), {"-game", "cstrk13"}));
    QCOMPARE(servers[0].requests(), asked);

    // A row added since the check has no answer.
    const ServerEntry later = servers.add("Later", Behaviour::OldInfoString, runs("cstrike", "CS"));
    QVERIFY(QDir(f.main.folder.path()).mkdir("cstrike"));
    appendEntry(*f.main.window->model(), later);
    QVERIFY(QTest::qWaitFor([&f] { return !f.joiner().isGameRunning(); }, 60000));
    // Not saved before the game: the list is saved at the close.
    f.main.dialogs->answers.enqueue(QMessageBox::No);
    f.select({1});
    f.join(Way::StatusButton);
    QVERIFY(f.joiner().isAsking());
    QVERIFY(QTest::qWaitFor([&f] { return f.standIn.runs().size() == 2; }, 60000));
    QCOMPARE(f.standIn.runs().at(1).arguments,
             JoinFixture::gameArguments(f.gameFolder(), addressOf(later), {"-game", "cstrike"}));
    QCOMPARE(servers[1].requests(), 1);
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    QCOMPARE(f.main.dialogs->unscripted, 0);
}

void JoinTest::theProtocolCellWarnsOfSteamServers() {
    Servers servers;
    const ServerEntry steam = servers.add("Steamy", Behaviour::Info, runs("valve", "HL", 48));
    const ServerEntry won = servers.add("First", Behaviour::OldInfoString, firstYears());
    JoinFixture f({steam, won});
    f.main.folder.setSetting("HLVersion", "1.1.0.8");
    QVERIFY(f.check());
    const QModelIndex steamCell = f.status->model()->index(0, StatusColumns::Protocol);
    const QModelIndex wonCell = f.status->model()->index(1, StatusColumns::Protocol);
    QCOMPARE(steamCell.data().toString(), QStringLiteral("48"));
    QCOMPARE(steamCell.data(Qt::ToolTipRole).toString(),
             QStringLiteral("Steamy speaks network protocol 48, the Steam version's; Half-Life "
                            "1.1.0.8 (the pre-Steam game) cannot join it."));
    QCOMPARE(wonCell.data().toString(), QStringLiteral("46"));
    QVERIFY(wonCell.data(Qt::ToolTipRole).toString().isEmpty());

    // Join says the same.
    f.main.dialogs->answers.enqueue(QMessageBox::Cancel);
    f.select({0});
    f.join(Way::StatusButton);
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    QCOMPARE(f.main.dialogs->shown.constFirst().text, steamCell.data(Qt::ToolTipRole).toString());
}

// The gestures of a new user who means one Join: each starts one game.
// `stillRunning` is how many of them are told that the game runs.
void JoinTest::oneGestureStartsOneGame_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("stillRunning");
    QTest::newRow("a double click on the status window's Join") << "double click" << 1;
    QTest::newRow("Enter held on a status row") << "held Enter" << 0;
    QTest::newRow("Ctrl+J held in the list") << "held Ctrl+J" << 0;
    QTest::newRow("Ctrl+J twice quickly, while the server is asked") << "Ctrl+J twice" << 0;
    QTest::newRow("Ctrl+J again once the game has started") << "Ctrl+J again" << 1;
    QTest::newRow("Join in the status window, then in the list") << "both windows" << 1;
}

void JoinTest::oneGestureStartsOneGame() {
    QFETCH(QString, gesture);
    QFETCH(int, stillRunning);
    Servers servers;
    const ServerEntry alpha = servers.add("Alpha");
    JoinFixture f({alpha});
    f.holdTheGame();
    QVERIFY(f.check());
    f.select({0});
    // The key goes down, the game starts, and auto-repeat sends more
    // presses, each after a release, all marked as repeats.
    const auto held = [&f](QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::simulateEvent(widget, true, key, modifiers, QString(), false);
        if (!f.standIn.firstRun())
            return;
        for (int repeat = 0; repeat < 20; ++repeat) {
            QTest::simulateEvent(widget, false, key, modifiers, QString(), true);
            QTest::simulateEvent(widget, true, key, modifiers, QString(), true);
        }
        QTest::simulateEvent(widget, false, key, modifiers, QString(), false);
    };

    if (gesture == "double click") {
        // As the system sends it: a click, then a second press that is the
        // double click, and its release.
        QTest::mouseClick(f.status->joinButton(), Qt::LeftButton);
        QTest::mouseDClick(f.status->joinButton(), Qt::LeftButton);
        QTest::mouseRelease(f.status->joinButton(), Qt::LeftButton);
    } else if (gesture == "held Enter") {
        f.status->table()->setFocus();
        held(f.status->table(), Qt::Key_Return, Qt::NoModifier);
    } else if (gesture == "held Ctrl+J") {
        f.focusTheList();
        held(f.main.window->favs(), Qt::Key_J, Qt::ControlModifier);
    } else if (gesture == "Ctrl+J twice") {
        f.join(Way::MainCtrlJ);
        QVERIFY(f.joiner().isAsking());
        QTest::keyClick(f.main.window->favs(), Qt::Key_J, Qt::ControlModifier);
    } else if (gesture == "Ctrl+J again") {
        f.join(Way::MainCtrlJ);
        QVERIFY(f.standIn.firstRun());
        f.join(Way::MainCtrlJ);
    } else if (gesture == "both windows") {
        f.join(Way::StatusButton);
        QVERIFY(f.standIn.firstRun());
        f.join(Way::MainMenu);
    }
    QVERIFY(f.standIn.firstRun());
    QVERIFY(f.waitForTheAnswer());
    QCOMPARE(f.standIn.runs().size(), 1);
    QCOMPARE(f.main.dialogs->texts(), QStringList(stillRunning, kStillRunning));
    QVERIFY(f.joiner().isGameRunning());

    // Once the game has ended, Join starts the next one.
    f.standIn.release();
    QVERIFY(QTest::qWaitFor([&f] { return !f.joiner().isGameRunning(); }, 60000));
    f.join(Way::StatusButton);
    QVERIFY(QTest::qWaitFor([&f] { return f.standIn.runs().size() == 2; }, 60000));
    QCOMPARE(f.main.dialogs->texts(), QStringList(stillRunning, kStillRunning));
}

// Closing while the game started from here runs: the game will write
// favsvrs.dat as it exits, over what the close saves, so the player is
// asked first.
void JoinTest::closingWhileTheGameRuns_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Cancel: the window stays") << int(QMessageBox::Cancel);
    QTest::newRow("Close anyway: on to the save") << int(Joiner::kCloseAnyway);
    QTest::newRow("Wait: told when the game has ended") << int(Joiner::kWait);
}

void JoinTest::closingWhileTheGameRuns() {
    QFETCH(int, answer);
    Servers servers;
    JoinFixture f({servers.add("Alpha")});
    f.holdTheGame();
    f.select({0});
    f.join(Way::MainMenu);
    QVERIFY(f.standIn.firstRun());

    f.main.dialogs->answers.enqueue(QMessageBox::StandardButton(answer));
    if (answer == Joiner::kCloseAnyway)
        f.main.dialogs->answers.enqueue(QMessageBox::No);
    const bool closed = f.main.window->close();
    QCOMPARE(closed, answer == Joiner::kCloseAnyway);
    const ScriptedDialogs::Shown question = f.main.dialogs->shown.constFirst();
    QCOMPARE(question.text, QStringLiteral("Half-Life, started from The Tallowmere, is still "
                                           "running. When it exits it writes favsvrs.dat, over "
                                           "what you save now."));
    QCOMPARE(question.buttons, Joiner::kWait | Joiner::kCloseAnyway | QMessageBox::Cancel);
    QCOMPARE(question.defaultButton, Joiner::kWait);
    QCOMPARE(question.caption(Joiner::kWait), QStringLiteral("&Wait"));
    QCOMPARE(question.caption(Joiner::kCloseAnyway), QStringLiteral("Close &anyway"));
    QCOMPARE(question.caption(QMessageBox::Cancel), QString());
    if (closed) {
        // The save question came next.
        QCOMPARE(f.main.dialogs->shown.size(), 2);
        QCOMPARE(f.main.dialogs->shown.at(1).text,
                 QStringLiteral("Would you like to save changes?"));
        return;
    }
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    QVERIFY(f.main.window->isVisible());
    QVERIFY(f.main.globals->favourites.isLoaded());
    QCOMPARE(f.joiner().isWaitingForGame(), answer == Joiner::kWait);
    if (answer == Joiner::kWait) {
        QCOMPARE(f.main.window->joinProgress()->text(),
                 QStringLiteral("Waiting for Half-Life to end …"));
        f.standIn.release();
        QVERIFY(QTest::qWaitFor([&f] { return f.main.dialogs->shown.size() == 2; }, 60000));
        const ScriptedDialogs::Shown ended = f.main.dialogs->shown.at(1);
        QCOMPARE(ended.icon, UserDialogs::Icon::Information);
        QCOMPARE(ended.text, QStringLiteral("Half-Life, started from The Tallowmere, has ended. "
                                            "You can close The Tallowmere now."));
        QVERIFY(!f.main.window->joinProgress()->isVisibleTo(f.main.window.get()));
        QVERIFY(!f.joiner().isWaitingForGame());
    } else {
        f.standIn.release();
        QVERIFY(QTest::qWaitFor([&f] { return !f.joiner().isGameRunning(); }, 60000));
    }
    // With the game gone, the close asks only about saving.
    f.main.dialogs->clear();
    f.main.dialogs->answers.enqueue(QMessageBox::No);
    QVERIFY(f.main.window->close());
    QCOMPARE(f.main.dialogs->texts(), QStringList{"Would you like to save changes?"});
}

// The game rewrites favsvrs.dat when it exits; the save at close then finds
// the file changed by another program, asks, and the merge keeps the game's
// servers and the list's.
void JoinTest::theGamesOwnSaveIsMergedAtClose() {
    const QByteArray other9 = TestGameFolder::otherBlock("9.9.9.9");
    const QByteArray other8 = TestGameFolder::otherBlock("8.8.8.8");
    const ServerEntry kD{QStringLiteral("10.0.0.4"), QStringLiteral("27018"),
                         QStringLiteral("Delta")};
    Servers servers;
    const ServerEntry kA = servers.add("Alpha");
    const ServerEntry kB{QStringLiteral("127.0.0.2"), QStringLiteral("27016"),
                         QStringLiteral("Bravo")};
    JoinFixture f({}, true, favsWith(other9 + TestGameFolder::favouriteBlock(kA)));
    QCOMPARE(f.main.rows(), ServerEntries{kA});
    appendEntry(*f.main.window->model(), kB);

    // What the game writes as it exits: one more server, one more favourite.
    const QByteArray byTheGame = favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                                          TestGameFolder::favouriteBlock(kD));
    QVERIFY(f.gameWritesAsItExits(byTheGame));

    // The list is not saved before the game starts.
    f.main.dialogs->answers.enqueue(QMessageBox::No);
    f.select({0});
    f.join(Way::MainCtrlJ);
    QVERIFY(f.standIn.firstRun());
    QCOMPARE(f.main.folder.read("favsvrs.dat"), byTheGame);
    QVERIFY(QTest::qWaitFor([&f] { return !f.joiner().isGameRunning(); }, 60000));

    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.main.window->close());
    QCOMPARE(f.main.dialogs->shown.size(), 3);
    const ScriptedDialogs::Shown question = f.main.dialogs->shown[2];
    QCOMPARE(question.icon, UserDialogs::Icon::Warning);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QVERIFY2(question.text.contains(QDir::toNativeSeparators(f.main.folder.file("favsvrs.dat"))),
             qPrintable(question.text));
    QCOMPARE(f.main.folder.read("favsvrs.dat"),
             favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                      TestGameFolder::favouriteBlock(kB) + TestGameFolder::favouriteBlock(kD)));
    QCOMPARE(f.main.folder.read("favsvrs.bak"), byTheGame);
    QCOMPARE(f.main.dialogs->unscripted, 0);
}

// The game reads favsvrs.dat as it starts and writes back what it read as
// it exits. Join offers to save the list first; after Yes the session goes
// on from the saved file: a server removed from the list after the start
// stays removed when the close merges the game's own save.
void JoinTest::theListIsOfferedToTheGameBeforeItStarts_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Yes: the game starts with the list") << int(QMessageBox::Yes);
    QTest::newRow("No: the game starts with the file as it was") << int(QMessageBox::No);
    QTest::newRow("Cancel: nothing starts") << int(QMessageBox::Cancel);
}

void JoinTest::theListIsOfferedToTheGameBeforeItStarts() {
    QFETCH(int, answer);
    const QByteArray other9 = TestGameFolder::otherBlock("9.9.9.9");
    const ServerEntry kB{"127.0.0.2", "27016", "Bravo"};
    const ServerEntry kD{"10.0.0.4", "27018", "Delta"};
    Servers servers;
    const ServerEntry kA = servers.add("Alpha");
    const QByteArray original = favsWith(other9 + TestGameFolder::favouriteBlock(kA));
    JoinFixture f({}, true, original);
    f.holdTheGame();
    QVERIFY(f.main.window->commands().addNew({kB}));
    QVERIFY(f.main.window->undoafier()->isEnabled());

    // What the game writes as it exits: the file it read, and one more
    // favourite found in the game.
    const QByteArray saved =
        favsWith(other9 + TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kB));
    const QByteArray read = answer == QMessageBox::Yes ? saved : original;
    const QByteArray byTheGame =
        read.left(read.size() - 3) + TestGameFolder::favouriteBlock(kD) + "}\r\n";
    QVERIFY(f.gameWritesAsItExits(byTheGame));

    QSignalSpy starts(&f.joiner(), &Joiner::gameStarted);
    f.main.dialogs->answers.enqueue(QMessageBox::StandardButton(answer));
    f.select({0});
    f.join(Way::MainMenu);
    QVERIFY(f.waitForTheAnswer());
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    const ScriptedDialogs::Shown offer = f.main.dialogs->shown.constFirst();
    QVERIFY2(offer.text.startsWith("Save your list to favsvrs.dat before Half-Life starts?"),
             qPrintable(offer.text));
    QCOMPARE(offer.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(offer.defaultButton, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) {
        QCOMPARE(starts.size(), 0);
        QCOMPARE(f.main.folder.read("favsvrs.dat"), original);
        QVERIFY(f.standIn.runs().isEmpty());
        return;
    }
    QVERIFY(f.standIn.firstRun());
    QCOMPARE(f.main.folder.read("favsvrs.dat"), read);
    FavouritesSession &session = f.main.globals->favourites;
    if (answer == QMessageBox::Yes) {
        QCOMPARE(f.main.folder.read("favsvrs.bak"), original);
        // As if the saved file had just been loaded, the undo history kept.
        QCOMPARE(session.checkOutsideChange().change, FavFile::OutsideChange::None);
        QCOMPARE(f.main.folder.read("loadedsvrs.dat"), saved);
        QCOMPARE(session.loadedFavourites(), (ServerEntries{kA, kB}));
        QVERIFY(f.main.window->undoafier()->isEnabled());
    } else {
        QVERIFY(!f.main.folder.exists("favsvrs.bak"));
        QCOMPARE(session.checkOutsideChange().change, FavFile::OutsideChange::None);
    }

    // Bravo goes while the game runs; the game ends and writes its file.
    f.main.window->commands().remove({1});
    f.standIn.release();
    QVERIFY(QTest::qWaitFor([&f] { return !f.joiner().isGameRunning(); }, 60000));
    QCOMPARE(f.main.folder.read("favsvrs.dat"), byTheGame);

    f.main.dialogs->clear();
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.main.window->close());
    QCOMPARE(f.main.dialogs->shown.size(), 2);
    QVERIFY(f.main.dialogs->shown.at(1).text.contains("changed by another program"));
    // Removed after the save, Bravo stays removed; without the save it was
    // never the game's. Delta, the game's own, is merged in.
    QCOMPARE(
        f.main.folder.read("favsvrs.dat"),
        favsWith(other9 + TestGameFolder::favouriteBlock(kA) + TestGameFolder::favouriteBlock(kD)));
    QCOMPARE(f.main.folder.read("favsvrs.bak"), byTheGame);
}

// The save before the game asks what the close would ask: another program
// changed the file since it was loaded, and Yes merges. What the merge took
// in from the file joins the list, one step that Undo takes back.
void JoinTest::theSaveBeforeTheGameMergesAnOutsideChange() {
    const QByteArray other9 = TestGameFolder::otherBlock("9.9.9.9");
    const QByteArray other8 = TestGameFolder::otherBlock("8.8.8.8");
    const ServerEntry kB{"127.0.0.2", "27016", "Bravo"};
    const ServerEntry kE{"10.0.0.5", "27019", "Echo"};
    Servers servers;
    const ServerEntry kA = servers.add("Alpha");
    JoinFixture f({}, true, favsWith(other9 + TestGameFolder::favouriteBlock(kA)));
    QVERIFY(f.main.window->commands().addNew({kB}));
    const QByteArray changed = favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                                        TestGameFolder::favouriteBlock(kE));
    f.main.folder.write("favsvrs.dat", changed);

    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    f.select({0});
    f.join(Way::MainMenu);
    QVERIFY(f.standIn.firstRun());
    QCOMPARE(f.main.dialogs->shown.size(), 2);
    const ScriptedDialogs::Shown question = f.main.dialogs->shown.at(1);
    QVERIFY2(question.text.contains("has been changed by another program"),
             qPrintable(question.text));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

    const QByteArray saved =
        favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                 TestGameFolder::favouriteBlock(kB) + TestGameFolder::favouriteBlock(kE));
    QCOMPARE(f.main.folder.read("favsvrs.dat"), saved);
    QCOMPARE(f.main.folder.read("favsvrs.bak"), changed);
    QCOMPARE(f.main.rows(), (ServerEntries{kA, kB, kE}));
    FavouritesSession &session = f.main.globals->favourites;
    QCOMPARE(session.checkOutsideChange().change, FavFile::OutsideChange::None);
    QCOMPARE(session.loadedFavourites(), (ServerEntries{kA, kB, kE}));
    f.main.window->undoafier()->trigger();
    QCOMPARE(f.main.rows(), (ServerEntries{kA, kB}));
}

QTEST_MAIN(JoinTest)
#include "tst_join.moc"
