// SPDX-License-Identifier: GPL-3.0-or-later
// Join from the windows: the status window's button, Enter and menu, the
// main list's menu and Ctrl+J, what the game is started with, what stands
// in the way, and the game's own favsvrs.dat at the next save. A stand-in
// program takes the place of Wine, of hl.exe and of a join command; no game
// and no Wine ever run, and nothing is sent to any server.

#include "core/favfile/gamepaths.h"
#include "core/settings/settingskeys.h"
#include "core/settings/settingsstore.h"
#include "joinstandin.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "ui/app/quellan.h"
#include "ui/common/globaliserer.h"
#include "ui/serverlist/editdialog.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/statustablemodel.h"
#include "ui/status/statuswindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

const QString kWinePrefix = QStringLiteral("WINEPREFIX");
const QString kSelectOne = QStringLiteral("Select one server to join.");
const QString kNotIPv4 = QStringLiteral("Only a server with a plain IPv4 address, four numbers "
                                        "from 0 to 255 such as 192.0.2.10, can be joined.");
const QString kNotOneServer = QStringLiteral("This address belongs to no single server (0.x.x.x, "
                                             "multicast or broadcast), so it cannot be joined.");
const QString kBadPort =
    QStringLiteral("Only a server whose port is a number from 1 to 65535 can be joined.");
const QString kShellName = QStringLiteral("; rm -rf ~ $(x) `y`");

// Rows that are never asked anything: no status check runs in these tests.
const ServerEntry kA{QStringLiteral("127.0.0.1"), QStringLiteral("27015"), QStringLiteral("Alpha")};
const ServerEntry kB{QStringLiteral("127.0.0.2"), QStringLiteral("27016"), QStringLiteral("Bravo")};
const ServerEntry kC{QStringLiteral("127.0.0.3"), QStringLiteral("27017"),
                     QStringLiteral("Charlie")};

QByteArray favsWith(const QByteArray &middle) {
    return "{\r\n" + middle + "}\r\n";
}

// The ways a user asks for Join.
enum class Way { StatusButton, StatusEnter, StatusKeypadEnter, StatusMenu, MainCtrlJ, MainMenu };

// The main window over a game folder, a status window over its list, and
// the stand-in ready to take the game's place, with the test's own PATH
// and record file in this process's environment (the program passes its
// environment on). No WINEPREFIX is inherited unless a test says so.
struct JoinFixture {
    MainWindowFixture main;
    std::unique_ptr<StatusWindow> status;
    JoinStandIn standIn;
    EnvironmentGuard environment;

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
    }

    QString gameFolder() const {
        return SettingsStore().readSetting(QString::fromLatin1(SettingKeys::HLPath));
    }
    // What the game is given for the server `address`, in `folder`.
    static QStringList gameArguments(const QString &folder, const QString &address) {
        const QStringList arguments = {QStringLiteral("-console"), QStringLiteral("+connect"),
                                       address};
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
            // The status window, which the main window owns, took the focus
            // when it was shown; a window counts as active while a window it
            // owns is, so the test waits for the main window itself.
            QCoreApplication::processEvents();
            main.window->activateWindow();
            if (!QTest::qWaitFor(
                    [this] { return QApplication::activeWindow() == main.window.get(); }))
                qWarning("the main window did not become active");
            main.window->favs()->setFocus();
            QTest::keyClick(main.window->favs(), Qt::Key_J, Qt::ControlModifier);
            break;
        case Way::MainMenu:
            main.window->listMenu()->actions().constFirst()->trigger();
            break;
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(ServerEntries)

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
    void theGamesOwnSaveIsMergedAtClose();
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

void JoinTest::everyWayStartsTheGameOnTheSelectedServer() {
    QFETCH(Way, way);
    JoinFixture f({kA, kB, kC});
    f.select({1});
    QVERIFY(f.status->joinButton()->isEnabled());
    QVERIFY(f.main.window->joinAction()->isEnabled());

    f.join(way);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments, JoinFixture::gameArguments(f.gameFolder(), "127.0.0.2:27016"));
    QVERIFY2(JoinStandIn::sameFolder(run->folder, f.gameFolder()), qPrintable(run->folder));
#ifndef Q_OS_WIN
    QVERIFY(JoinStandIn::sameFolder(run->program, f.standIn.binFolder() + "/wine"));
    // The test's game folder lies in no Wine prefix.
    QVERIFY(!run->has(kWinePrefix));
#endif
    QVERIFY(f.main.dialogs->shown.isEmpty());
    // One start, and the program went on without waiting for it.
    QCOMPARE(f.standIn.runs().size(), 1);
    QCOMPARE(f.main.rows(), (ServerEntries{kA, kB, kC}));
}

void JoinTest::theListsMenuAndTheServersMenuOfferJoin() {
    JoinFixture f({kA, kB});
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
    JoinFixture f({kA, kB});
    f.select({0});
    QVERIFY(f.main.window->joinAction()->isEnabled());
    f.main.window->editSelected();
    QVERIFY(f.main.window->addserver());
    QVERIFY(f.main.window->isBusy());
    QVERIFY(!f.main.window->joinAction()->isEnabled());
    f.join(Way::MainCtrlJ);
    f.select({1});
    QVERIFY(!f.main.window->joinAction()->isEnabled());
    QVERIFY(f.status->joinButton()->isEnabled());
    f.join(Way::StatusButton);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments, JoinFixture::gameArguments(f.gameFolder(), "127.0.0.2:27016"));
    QCOMPARE(f.standIn.runs().size(), 1);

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
    JoinFixture f({kA});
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
    QCOMPARE(run->arguments, JoinFixture::gameArguments(gameFolder, "127.0.0.1:27015"));
    QVERIFY(JoinStandIn::sameFolder(run->folder, gameFolder));
    QCOMPARE(run->has(kWinePrefix), !expected.isEmpty());
    if (expected.startsWith(u'/'))
        QCOMPARE(run->value(kWinePrefix), expected);
    else if (!expected.isEmpty())
        QCOMPARE(run->value(kWinePrefix), QDir::cleanPath(root.filePath(expected)));
#endif
}

void JoinTest::joinCommandWithThePlaceholders() {
    // Wine is on the PATH too, and left alone.
    JoinFixture f({kA, kB});
    f.standIn.onPath(QStringLiteral("my-hl"));
    const QStringList command = {
        "my-hl",          "--server", "{address}", "--port={port}", "+connect {address}:{port}",
        "{folder}/valve", "{other}"};
    {
        SettingsStore settings;
        settings.writeList(QString::fromLatin1(SettingKeys::JoinCommand), command);
        settings.sync();
    }
    f.select({1});
    f.join(Way::MainMenu);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    const QString folder = f.gameFolder();
    QCOMPARE(run->arguments,
             (QStringList{"--server", "127.0.0.2", "--port=27016", "+connect 127.0.0.2:27016",
                          folder + "/valve", "{other}"}));
    QVERIFY(JoinStandIn::sameFolder(run->folder, folder));
#ifdef Q_OS_WIN
    const QString program = f.standIn.binFolder() + "/my-hl.exe";
#else
    const QString program = f.standIn.binFolder() + "/my-hl";
#endif
    QVERIFY2(JoinStandIn::sameFolder(run->program, program), qPrintable(run->program));
    QVERIFY(f.main.dialogs->shown.isEmpty());
}

// The rows of the list, the rows selected, and what Join's tooltip then
// says in both windows; empty when Join is available.
void JoinTest::rowsThatCannotBeJoined_data() {
    QTest::addColumn<ServerEntries>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("why");
    const ServerEntries plain = {kA, kB};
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

    // Nor do the keys or a stray call start anything.
    f.join(Way::StatusEnter);
    f.join(Way::MainCtrlJ);
    f.status->joinSelected();
    f.main.window->joinSelected();
    QVERIFY(f.main.dialogs->shown.isEmpty());

    // Then one plain server selected alone: Join starts it, and it is the
    // only start there was.
    f.main.window->model()->replaceEntries({kC});
    f.select({0});
    QVERIFY(action->isEnabled());
    QVERIFY(button->isEnabled());
    f.join(Way::StatusButton);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    QCOMPARE(run->arguments, JoinFixture::gameArguments(f.gameFolder(), "127.0.0.3:27017"));
    QCOMPARE(f.standIn.runs().size(), 1);
}

void JoinTest::shellCharactersInANameNeverReachTheCommand_data() {
    QTest::addColumn<QStringList>("joinCommand");
    QTest::newRow("the game's own command line") << QStringList{};
    QTest::newRow("a join command") << QStringList{"my-hl", "{address}", "{port}", "{folder}"};
}

void JoinTest::shellCharactersInANameNeverReachTheCommand() {
    QFETCH(QStringList, joinCommand);
    const ServerEntry shell{QStringLiteral("127.0.0.1"), QStringLiteral("27015"), kShellName};
    JoinFixture f({shell});
    f.standIn.onPath(QStringLiteral("my-hl"));
    if (!joinCommand.isEmpty()) {
        SettingsStore settings;
        settings.writeList(QString::fromLatin1(SettingKeys::JoinCommand), joinCommand);
        settings.sync();
    }
    f.select({0});
    f.join(Way::StatusButton);
    const std::optional<JoinStandIn::Run> run = f.standIn.firstRun();
    QVERIFY(run);
    const QStringList expected = joinCommand.isEmpty()
                                     ? JoinFixture::gameArguments(f.gameFolder(), "127.0.0.1:27015")
                                     : QStringList{"127.0.0.1", "27015", f.gameFolder()};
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
    JoinFixture f({kA}, setup != QLatin1String("no wine"));
    QString folder = f.gameFolder();
    const auto command = [](const QStringList &words) {
        SettingsStore settings;
        settings.writeList(QString::fromLatin1(SettingKeys::JoinCommand), words);
        settings.sync();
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
    QCOMPARE(f.main.dialogs->shown.size(), 1);
    QCOMPARE(f.main.dialogs->shown.constFirst().text, box.text);
}

// The game rewrites favsvrs.dat when it exits; the save at close then finds
// the file changed by another program, asks, and the merge keeps the game's
// servers and the list's.
void JoinTest::theGamesOwnSaveIsMergedAtClose() {
    const QByteArray other9 = TestGameFolder::otherBlock("9.9.9.9");
    const QByteArray other8 = TestGameFolder::otherBlock("8.8.8.8");
    const ServerEntry kD{QStringLiteral("10.0.0.4"), QStringLiteral("27018"),
                         QStringLiteral("Delta")};
    JoinFixture f({}, true, favsWith(other9 + TestGameFolder::favouriteBlock(kA)));
    QCOMPARE(f.main.rows(), ServerEntries{kA});
    f.main.window->model()->appendEntry(kB);

    // What the game writes as it exits: one more server, one more favourite.
    const QByteArray byTheGame = favsWith(other9 + other8 + TestGameFolder::favouriteBlock(kA) +
                                          TestGameFolder::favouriteBlock(kD));
    QTemporaryDir scratch;
    QFile written(scratch.filePath("favsvrs.dat"));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(byTheGame);
    written.close();
    f.environment.set("TALLOWMERE_STANDIN_FAVOURITES",
                      QDir::toNativeSeparators(written.fileName()));

    f.select({0});
    f.join(Way::MainCtrlJ);
    QVERIFY(f.standIn.firstRun());
    QCOMPARE(f.main.folder.read("favsvrs.dat"), byTheGame);

    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    f.main.dialogs->answers.enqueue(QMessageBox::Yes);
    QVERIFY(f.main.window->close());
    QCOMPARE(f.main.dialogs->shown.size(), 2);
    const ScriptedDialogs::Shown question = f.main.dialogs->shown[1];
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

QTEST_MAIN(JoinTest)
#include "tst_join.moc"
