// SPDX-License-Identifier: GPL-3.0-or-later
// The details pane of the "Server status" window over test servers on
// 127.0.0.1: the players and rules of the one selected answering row, what
// the pane says for every other selection, and when it asks: once a row is
// selected and its server answered, again after "Check again" or F5 in the
// pane, never for more than one server, never for a row that did not
// answer, never while the window is closed.

#include "fakewakeclock.h"
#include "net/status/detailsclient.h"
#include "net/status/statusclient.h"
#include "scripteddialogs.h"
#include "testgamefolder.h"
#include "teststatusserver.h"
#include "ui/app/quellan.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/detailspane.h"
#include "ui/status/playerstablemodel.h"
#include "ui/status/rulestablemodel.h"
#include "ui/status/statustablemodel.h"
#include "ui/join/joinaction.h"
#include "ui/status/serversortmodel.h"
#include "ui/status/statuswindow.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Behaviour = TestStatusServer::Behaviour;

const ServerEntry kNotAsked{QStringLiteral("255.255.255.255"), QStringLiteral("27015"),
                            QStringLiteral("Blank")};
const QRegularExpression kReadAt(QStringLiteral("^Read at \\d\\d:\\d\\d:\\d\\d\\.$"));

StatusClient::Pacing quickPacing() {
    StatusClient::Pacing pacing;
    pacing.waitMs = 300;
    pacing.sendIntervalMs = 1;
    return pacing;
}

DetailsClient::Pacing quickDetailsPacing() {
    DetailsClient::Pacing pacing;
    pacing.waitMs = 300;
    return pacing;
}

struct DetailsFixture {
    MainWindowFixture main;
    std::vector<std::unique_ptr<TestStatusServer>> servers;
    std::unique_ptr<FakeWakeClock> detailsClock;
    std::unique_ptr<StatusWindow> window;
    // Qt's own checks of every model the window shows, run at each change
    // the tests make: the list, the results over it, the players and rules,
    // and the sorting proxies in front of them.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    ~DetailsFixture() {
        testers.clear();
        window.reset();
    }

    ServerEntry serverRow(Behaviour behaviour, const QString &name = QStringLiteral("Server"),
                          const TestStatusServer::Details &details = {}) {
        servers.push_back(std::make_unique<TestStatusServer>(behaviour, details));
        if (!servers.back()->listen())
            qFatal("no port on 127.0.0.1 for a test server");
        return {QStringLiteral("127.0.0.1"), QString::number(servers.back()->port()), name};
    }

    // The check on the real time with short tries; the details on it too,
    // or on a clock of the test's own.
    void load(const ServerEntries &rows, bool detailsOnTheFakeClock = false) {
        main.loadFavourites(rows);
        DetailsClient *details = nullptr;
        if (detailsOnTheFakeClock) {
            detailsClock = std::make_unique<FakeWakeClock>();
            details = new DetailsClient(detailsClock.get());
        }
        window = std::make_unique<StatusWindow>(main.window->commands(), *main.dialogs,
                                                main.window.get(), nullptr, details);
        window->client().setPacing(quickPacing());
        if (!detailsOnTheFakeClock)
            pane()->client().setPacing(quickDetailsPacing());
        for (QAbstractItemModel *model :
             {static_cast<QAbstractItemModel *>(main.window->model()),
              static_cast<QAbstractItemModel *>(window->model()),
              static_cast<QAbstractItemModel *>(window->sorted()),
              static_cast<QAbstractItemModel *>(pane()->playersModel()),
              static_cast<QAbstractItemModel *>(pane()->rulesModel()),
              pane()->playersView()->model(), pane()->rulesView()->model()}) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        }
    }

    bool checkAndWait() {
        window->showAndCheck();
        if (!QTest::qWaitFor([this] { return !window->isChecking(); }, 20000))
            return false;
        QTest::qWait(100);
        return true;
    }

    DetailsPane *pane() const { return window->detailsPane(); }
    QString line() const { return pane()->line()->text(); }
    // Waits for the pane to be done asking.
    bool settled() {
        QTest::qWait(60);
        return QTest::qWaitFor([this] { return !pane()->isFetching(); }, 10000);
    }

    void select(const QList<int> &rows) {
        QItemSelectionModel *selection = window->table()->selectionModel();
        selection->clearSelection();
        for (const int row : rows) {
            const QModelIndex shown =
                window->sorted()->mapFromSource(window->model()->index(row, 0));
            selection->select(shown, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QCoreApplication::processEvents();
    }

    // A column of a pane's view as it shows it, sorted or not.
    static QStringList shown(const QTableView *view, int column) {
        QStringList texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts.append(view->model()->index(row, column).data().toString());
        return texts;
    }
    QStringList shownPlayers(int column) const { return shown(pane()->playersView(), column); }
    QStringList shownRules(int column) const { return shown(pane()->rulesView(), column); }

    int detailsRequests() const {
        int count = 0;
        for (const auto &server : servers)
            count += server->detailsRequests();
        return count;
    }
};

} // namespace

class StatusDetailsTest : public QObject {
    Q_OBJECT
private slots:
    void theSelectedRowsPlayersAndRules_data();
    void theSelectedRowsPlayersAndRules();
    void whatThePaneSays_data();
    void whatThePaneSays();
    void oneServerAtATime();
    void checkAgainAndF5AskAgain();
    void nothingIsAskedWhileTheWindowIsClosed();
    void sortsByEachColumn();
    void reachedByKeyboard();
    void theDefaultSizeShowsBothTableAndPane();
};

void StatusDetailsTest::theSelectedRowsPlayersAndRules_data() {
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("rules");
    QTest::newRow("current server") << Behaviour::Info << 5;
    QTest::newRow("first era") << Behaviour::OldDetails << 5;
    QTest::newRow("first era, info string") << Behaviour::OldInfoString << 5;
    QTest::newRow("years between") << Behaviour::OldInfo << 5;
    QTest::newRow("rules in split parts, last first") << Behaviour::SplitRulesReversed << 5 + 120;
}

void StatusDetailsTest::theSelectedRowsPlayersAndRules() {
    QFETCH(Behaviour, behaviour);
    QFETCH(int, rules);
    DetailsFixture f;
    f.load({f.serverRow(Behaviour::Info, QStringLiteral("Other")), f.serverRow(behaviour)});
    QVERIFY(f.checkAndWait());
    QCOMPARE(f.detailsRequests(), 0);
    f.select({1});
    QVERIFY(f.settled());
    QCOMPARE(f.servers[0]->detailsRequests(), 0);
    QVERIFY2(kReadAt.match(f.line()).hasMatch(), qPrintable(f.line()));
    QCOMPARE(f.pane()->tabs()->tabText(0), QStringLiteral("&Players (3)"));
    QCOMPARE(f.pane()->tabs()->tabText(1), QStringLiteral("R&ules (%1)").arg(rules));
    // The server's own order; the bot listed like anyone, time as h:mm:ss.
    QCOMPARE(f.shownPlayers(PlayersTableModel::Name),
             (QStringList{QStringLiteral("Gordon"), QString::fromUtf8("Alyx \xe2\x98\x85"),
                          QStringLiteral("[BOT] Barney")}));
    QCOMPARE(f.shownPlayers(PlayersTableModel::Score),
             (QStringList{QStringLiteral("12"), QStringLiteral("30"), QStringLiteral("-2")}));
    QCOMPARE(f.shownPlayers(PlayersTableModel::Time),
             (QStringList{QStringLiteral("0:12:34"), QStringLiteral("1:02:05"),
                          QStringLiteral("0:01:01")}));
    QCOMPARE(f.shownRules(RulesTableModel::Name).mid(0, 3),
             (QStringList{QStringLiteral("mp_timelimit"), QStringLiteral("mp_friendlyfire"),
                          QStringLiteral("sv_gravity")}));
    QCOMPARE(f.shownRules(RulesTableModel::Value).first(), QStringLiteral("30"));
    QCOMPARE(f.pane()->rulesModel()->rowCount(), rules);
}

void StatusDetailsTest::whatThePaneSays_data() {
    QTest::addColumn<QList<Behaviour>>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("rules");
    // Whether anyone was asked for details.
    QTest::addColumn<bool>("asked");

    const QList<Behaviour> mixed{Behaviour::Info, Behaviour::Silent, Behaviour::Garbage,
                                 Behaviour::InfoOnly};
    QTest::newRow("nothing selected")
        << mixed << QList<int>{}
        << "Select a server that answered to see who is playing on it and how it is set up." << 0
        << 0 << false;
    QTest::newRow("two selected, the first answering")
        << mixed << QList<int>{0, 3}
        << "2 servers are selected: select one to see its players and rules." << 0 << 0 << false;
    QTest::newRow("a server that did not answer")
        << mixed << QList<int>{1}
        << "This server did not answer the check, so its players and rules are not asked for." << 0
        << 0 << false;
    QTest::newRow("a server whose reply was bad")
        << mixed << QList<int>{2}
        << "This server's reply to the check was not understood, so its players and rules are "
           "not asked for."
        << 0 << 0 << false;
    QTest::newRow("a row that cannot be asked")
        << mixed << QList<int>{4}
        << "This row's address cannot be asked: only one server's IPv4 address and a port from 1 "
           "to 65535 are."
        << 0 << 0 << false;
    QTest::newRow("answers the check, keeps the rest to itself")
        << mixed << QList<int>{3}
        << "Asked at %1; the players and rules could not be read: no answer." << 0 << 0 << true;
    QTest::newRow("a part of the rules missing")
        << QList<Behaviour>{Behaviour::SplitRulesMissingPart} << QList<int>{0}
        << "Players read at %1; the rules could not be read: the reply came incomplete." << 3 << 0
        << true;
    QTest::newRow("rules under a wrong id")
        << QList<Behaviour>{Behaviour::SplitRulesWrongId} << QList<int>{0}
        << "Players read at %1; the rules could not be read: the reply came incomplete." << 3 << 0
        << true;
    QTest::newRow("rules claiming compression")
        << QList<Behaviour>{Behaviour::SplitRulesCompressed} << QList<int>{0}
        << "Players read at %1; the rules could not be read: bad reply." << 3 << 0 << true;
}

void StatusDetailsTest::whatThePaneSays() {
    QFETCH(QList<Behaviour>, rows);
    QFETCH(QList<int>, selected);
    QFETCH(QString, line);
    QFETCH(int, players);
    QFETCH(int, rules);
    QFETCH(bool, asked);
    DetailsFixture f;
    ServerEntries entries;
    for (const Behaviour behaviour : rows)
        entries.append(f.serverRow(behaviour));
    entries.append(kNotAsked);
    f.load(entries);
    QVERIFY(f.checkAndWait());
    f.select(selected);
    QVERIFY(f.settled());
    QString expected = line;
    if (line.contains(QLatin1String("%1"))) {
        const QRegularExpressionMatch time =
            QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")).match(f.line());
        QVERIFY2(time.hasMatch(), qPrintable(f.line()));
        expected = line.arg(time.captured());
    }
    QCOMPARE(f.line(), expected);
    // A screen reader hears the line itself, whatever it says.
    QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(f.pane()->line());
    QVERIFY(heard);
    QCOMPARE(heard->text(QAccessible::Name), expected);
    QCOMPARE(f.pane()->playersModel()->rowCount(), players);
    QCOMPARE(f.pane()->rulesModel()->rowCount(), rules);
    QCOMPARE(f.detailsRequests() > 0, asked);
    QCOMPARE(f.pane()->tabs()->tabText(1), QStringLiteral("R&ules"));
}

// Selecting another row ends the fetch before: the first server, which
// keeps silent, is asked no more once the second is selected.
void StatusDetailsTest::oneServerAtATime() {
    DetailsFixture f;
    f.load({f.serverRow(Behaviour::InfoOnly), f.serverRow(Behaviour::Info)}, true);
    QVERIFY(f.checkAndWait());
    f.select({0});
    QTRY_COMPARE(f.servers[0]->detailsRequests(), 2);
    QVERIFY(f.pane()->isFetching());
    f.select({1});
    // The second server's challenge and answers come at once.
    QTRY_VERIFY(!f.pane()->isFetching());
    QVERIFY2(kReadAt.match(f.line()).hasMatch(), qPrintable(f.line()));
    QCOMPARE(f.servers[1]->detailsRequests(), 4);
    f.detailsClock->advanceMs(5000);
    QTest::qWait(50);
    QCOMPARE(f.servers[0]->detailsRequests(), 2);
    QCOMPARE(f.servers[1]->detailsRequests(), 4);
    const int players = f.pane()->playersModel()->rowCount();
    const int rules = f.pane()->rulesModel()->rowCount();
    QVERIFY(players + rules > 0);
    // Selecting it again, or the list changing around it, asks nothing.
    f.select({1});
    f.main.window->model()->renameEntry(1, QStringLiteral("Renamed"));
    QTest::qWait(50);
    QCOMPARE(f.servers[1]->detailsRequests(), 4);
    // Several rows selected: no server is asked, and the lists go.
    f.select({0, 1});
    f.detailsClock->advanceMs(5000);
    QTest::qWait(50);
    QCOMPARE(f.detailsRequests(), 6);
    QVERIFY2(f.line().startsWith("2 servers are selected"), qPrintable(f.line()));
    QCOMPARE(f.pane()->playersModel()->rowCount() + f.pane()->rulesModel()->rowCount(), 0);
    // Back to the one server: its players and rules come back, asked again,
    // and the line says when they were read.
    f.select({1});
    QTRY_VERIFY2(kReadAt.match(f.line()).hasMatch(), qPrintable(f.line()));
    QCOMPARE(f.servers[1]->detailsRequests(), 8);
    QCOMPARE(f.pane()->playersModel()->rowCount(), players);
    QCOMPARE(f.pane()->rulesModel()->rowCount(), rules);
}

void StatusDetailsTest::checkAgainAndF5AskAgain() {
    DetailsFixture f;
    TestStatusServer::Details details;
    f.load({f.serverRow(Behaviour::Info, QStringLiteral("Alpha"), details)});
    QVERIFY(f.checkAndWait());
    f.select({0});
    QVERIFY(f.settled());
    const int first = f.servers[0]->detailsRequests();
    QCOMPARE(first, 4);
    QCOMPARE(f.pane()->playersModel()->rowCount(), 3);

    // Check again: a new check, then the details again.
    const int checks = f.servers[0]->requests();
    f.window->checkButton()->click();
    QTRY_VERIFY(!f.window->isChecking());
    QVERIFY(f.settled());
    QTRY_COMPARE(f.servers[0]->detailsRequests(), 2 * first);
    QCOMPARE(f.servers[0]->requests(), checks + 1);
    QVERIFY2(kReadAt.match(f.line()).hasMatch(), qPrintable(f.line()));

    // F5 in the pane: the details alone.
    f.window->activateWindow();
    f.pane()->playersView()->setFocus();
    QTest::keyClick(f.pane()->playersView(), Qt::Key_F5);
    QVERIFY(f.settled());
    QTRY_COMPARE(f.servers[0]->detailsRequests(), 3 * first);
    QCOMPARE(f.servers[0]->requests(), checks + 1);
    QCOMPARE(f.pane()->playersModel()->rowCount(), 3);

    // F5 in the table: every server's status, then the details once more.
    f.window->table()->setFocus();
    QTest::keyClick(f.window->table(), Qt::Key_F5);
    QTRY_VERIFY(!f.window->isChecking());
    QCOMPARE(f.servers[0]->requests(), checks + 2);
    QVERIFY(f.settled());
    QTRY_COMPARE(f.servers[0]->detailsRequests(), 4 * first);
}

void StatusDetailsTest::nothingIsAskedWhileTheWindowIsClosed() {
    DetailsFixture f;
    f.load({f.serverRow(Behaviour::InfoOnly), f.serverRow(Behaviour::Info)}, true);
    QVERIFY(f.checkAndWait());
    f.select({0});
    QTRY_COMPARE(f.servers[0]->detailsRequests(), 2);
    f.window->close();
    QVERIFY(!f.pane()->isFetching());
    // The selection and the list change under the closed window.
    f.select({1});
    f.main.window->model()->renameEntry(0, QStringLiteral("Renamed"));
    f.detailsClock->advanceMs(5000);
    QTest::qWait(50);
    QCOMPARE(f.detailsRequests(), 2);
}

void StatusDetailsTest::sortsByEachColumn() {
    TestStatusServer::Details details;
    details.playerList = {{"bravo", 5, 3725.0f}, {"Alpha", -1, 754.0f}, {"charlie", 12, 61.0f}};
    details.ruleList = {{"sv_gravity", "800"}, {"coop", "0"}, {"mp_timelimit", "30"}};
    DetailsFixture f;
    f.load({f.serverRow(Behaviour::Info, QStringLiteral("Server"), details)});
    QVERIFY(f.checkAndWait());
    f.select({0});
    QVERIFY(f.settled());
    QHeaderView *players = f.pane()->playersView()->horizontalHeader();
    // Names without regard to case; scores and times as numbers.
    players->setSortIndicator(PlayersTableModel::Name, Qt::AscendingOrder);
    QCOMPARE(
        f.shownPlayers(PlayersTableModel::Name),
        (QStringList{QStringLiteral("Alpha"), QStringLiteral("bravo"), QStringLiteral("charlie")}));
    players->setSortIndicator(PlayersTableModel::Score, Qt::DescendingOrder);
    QCOMPARE(f.shownPlayers(PlayersTableModel::Score),
             (QStringList{QStringLiteral("12"), QStringLiteral("5"), QStringLiteral("-1")}));
    players->setSortIndicator(PlayersTableModel::Time, Qt::AscendingOrder);
    QCOMPARE(f.shownPlayers(PlayersTableModel::Time),
             (QStringList{QStringLiteral("0:01:01"), QStringLiteral("0:12:34"),
                          QStringLiteral("1:02:05")}));
    // Back to the server's own order.
    players->setSortIndicator(-1, Qt::AscendingOrder);
    QCOMPARE(f.shownPlayers(PlayersTableModel::Name).first(), QStringLiteral("bravo"));

    QHeaderView *rules = f.pane()->rulesView()->horizontalHeader();
    rules->setSortIndicator(RulesTableModel::Name, Qt::AscendingOrder);
    QCOMPARE(f.shownRules(RulesTableModel::Name),
             (QStringList{QStringLiteral("coop"), QStringLiteral("mp_timelimit"),
                          QStringLiteral("sv_gravity")}));
    rules->setSortIndicator(RulesTableModel::Value, Qt::DescendingOrder);
    QCOMPARE(f.shownRules(RulesTableModel::Value).first(), QStringLiteral("800"));
}

// Tab goes from the table into the pane and on through it to the commands;
// the tabs have their keys; F5 there asks again (checkAgainAndF5AskAgain).
void StatusDetailsTest::reachedByKeyboard() {
    DetailsFixture f;
    f.load({f.serverRow(Behaviour::Info)});
    QVERIFY(f.checkAndWait());
    f.select({0});
    QVERIFY(f.settled());
    QApplication::setActiveWindow(f.window.get());
    f.window->table()->setFocus();
    QTRY_VERIFY(f.window->table()->hasFocus());
    QTest::keyClick(f.window->table(), Qt::Key_Tab);
    QVERIFY(f.pane()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.pane()->playersView());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(qobject_cast<QPushButton *>(QApplication::focusWidget()));
    QTest::keyClick(f.window.get(), Qt::Key_U, Qt::AltModifier);
    QCOMPARE(f.pane()->tabs()->currentWidget(), f.pane()->rulesView());
    QTest::keyClick(f.window.get(), Qt::Key_P, Qt::AltModifier);
    QCOMPARE(f.pane()->tabs()->currentWidget(), f.pane()->playersView());
}

// At the size it opens at, on the offscreen platform's 800 x 600 screen,
// the window shows rows of the table and players below it, every command
// whole.
void StatusDetailsTest::theDefaultSizeShowsBothTableAndPane() {
    DetailsFixture f;
    f.load({f.serverRow(Behaviour::Info)});
    QVERIFY(f.checkAndWait());
    f.select({0});
    QVERIFY(f.settled());
    const int rowHeight = f.window->table()->verticalHeader()->defaultSectionSize();
    QVERIFY2(f.window->table()->viewport()->height() >= 6 * rowHeight,
             qPrintable(QString::number(f.window->table()->viewport()->height())));
    QTableView *players = f.pane()->playersView();
    QVERIFY2(players->viewport()->height() >= 4 * rowHeight,
             qPrintable(QString::number(players->viewport()->height())));
    QVERIFY(f.pane()->line()->isVisible());
    // All the height its text needs at its width: with some fonts a line of
    // text takes less than the font's full height (a negative leading).
    QLabel *line = f.pane()->line();
    QVERIFY2(line->height() >= line->heightForWidth(line->width()),
             qPrintable(QStringLiteral("line %1 high, its text needs %2")
                            .arg(line->height())
                            .arg(line->heightForWidth(line->width()))));
    const QRect inside = f.window->rect();
    for (QPushButton *button : f.window->findChildren<QPushButton *>()) {
        const QRect place(button->mapTo(f.window.get(), QPoint(0, 0)), button->size());
        QVERIFY2(inside.contains(place), qPrintable(button->text()));
        QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->text()));
    }
    // The name column takes what the score and time leave.
    QVERIFY(players->horizontalHeader()->sectionSize(PlayersTableModel::Name) >
            players->horizontalHeader()->sectionSize(PlayersTableModel::Time));
}

QTEST_MAIN(StatusDetailsTest)
#include "tst_statusdetails.moc"
