// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/detailspane.h"

#include "net/status/detailsclient.h"
#include "net/status/serverdetails.h"
#include "ui/status/playerstablemodel.h"
#include "ui/status/rulestablemodel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Read gives an empty text; outcomeLine asks only for states other than Read.
QString whyNot(ServerDetails::State state) {
    switch (state) {
    case ServerDetails::State::Read:
        return {};
    case ServerDetails::State::NoAnswer:
        return DetailsPane::tr("no answer");
    case ServerDetails::State::Incomplete:
        return DetailsPane::tr("the reply came incomplete");
    case ServerDetails::State::BadReply:
        return DetailsPane::tr("bad reply");
    case ServerDetails::State::BadAddress:
        return DetailsPane::tr("the address cannot be asked");
    }
    return {};
}

// Example: players read and rules NoAnswer gives "Players read at <time>; the rules could not be
// read: no answer."; two equal failures share one reason.
QString outcomeLine(const ServerDetails &details, const QString &at) {
    using State = ServerDetails::State;
    const bool players = details.playersState == State::Read;
    const bool rules = details.rulesState == State::Read;
    if (players && rules) {
        QString text = DetailsPane::tr("Read at %1.").arg(at);
        if (details.players.isEmpty())
            text += DetailsPane::tr(" Nobody is playing.");
        return text;
    }
    if (players)
        return DetailsPane::tr("Players read at %1; the rules could not be read: %2.")
            .arg(at, whyNot(details.rulesState));
    if (rules)
        return DetailsPane::tr("Rules read at %1; the players could not be read: %2.")
            .arg(at, whyNot(details.playersState));
    if (details.playersState == details.rulesState)
        return DetailsPane::tr("Asked at %1; the players and rules could not be read: %2.")
            .arg(at, whyNot(details.playersState));
    return DetailsPane::tr("Asked at %1; the players could not be read: %2; the rules: %3.")
        .arg(at, whyNot(details.playersState), whyNot(details.rulesState));
}

} // namespace

DetailsPane::DetailsPane(DetailsClient *client, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detailsPane"));
    m_client = client ? client : new DetailsClient(this);
    // The pane becomes the client's parent, a given client too, so the client goes with the pane.
    m_client->setParent(this);
    connect(m_client, &DetailsClient::finished, this, &DetailsPane::finished);
    connect(m_client, &DetailsClient::failed, this, &DetailsPane::failed);

    m_players = new PlayersTableModel(this);
    m_playersSorted = new QSortFilterProxyModel(this);
    m_playersSorted->setSourceModel(m_players);
    // Players sort by the model's SortRole; rules sort by their shown text.
    m_playersSorted->setSortRole(PlayersTableModel::SortRole);
    m_rules = new RulesTableModel(this);
    m_rulesSorted = new QSortFilterProxyModel(this);
    m_rulesSorted->setSourceModel(m_rules);
    for (QSortFilterProxyModel *sorted : {m_playersSorted, m_rulesSorted}) {
        sorted->setSortLocaleAware(true);
        sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
    }

    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("detailsLine"));
    // No accessible name: a name would stand in for the text, and a screen
    // reader must hear the line itself ("Read at...", or why not).
    m_line->setAccessibleDescription(tr("Players and rules"));
    // A long reason wraps rather than widening the window.
    m_line->setWordWrap(true);
    // A socket's error text is shown as it comes, never read as markup.
    m_line->setTextFormat(Qt::PlainText);

    m_playersView = makeView(m_playersSorted, tr("Players"));
    m_playersView->setObjectName(QStringLiteral("detailsPlayers"));
    m_rulesView = makeView(m_rulesSorted, tr("Rules"));
    m_rulesView->setObjectName(QStringLiteral("detailsRules"));

    const QFontMetrics metrics = m_playersView->fontMetrics();
    QHeaderView *players = m_playersView->horizontalHeader();
    players->setSectionResizeMode(PlayersTableModel::Name, QHeaderView::Stretch);
    // Score and Time get the wider of their caption plus 28 pixels and the text "-999999" plus 14,
    // so both the caption and such a number fit.
    for (const int column : {int(PlayersTableModel::Score), int(PlayersTableModel::Time)}) {
        const int caption = players->fontMetrics().horizontalAdvance(
                                m_players->headerData(column, Qt::Horizontal).toString()) +
                            28;
        players->resizeSection(
            column, std::max(caption, metrics.horizontalAdvance(QStringLiteral("-999999")) + 14));
    }
    QHeaderView *rules = m_rulesView->horizontalHeader();
    // The rule name column is sized to a sample rule name; the value column takes the rest of the
    // width.
    rules->resizeSection(RulesTableModel::Name,
                         metrics.horizontalAdvance(QStringLiteral("mp_friendlyfire_extra")) + 14);
    rules->setStretchLastSection(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("detailsTabs"));
    // The tabs are added without text; showCounts() below gives them their text and mnemonics.
    m_tabs->addTab(m_playersView, QString());
    m_tabs->addTab(m_rulesView, QString());
    m_tabs->setDocumentMode(true);
    showCounts(std::nullopt, std::nullopt);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
    layout->addWidget(m_tabs, 1);
}

// The client is stopped while the pane is still whole, so no finished() or failed() comes in while
// its members are going.
DetailsPane::~DetailsPane() {
    m_client->stop();
}

QTableView *DetailsPane::makeView(QSortFilterProxyModel *sorted, const QString &name) {
    auto *view = new QTableView(this);
    view->setAccessibleName(name);
    view->setModel(sorted);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are selected: Tab goes on to the window's commands rather
    // than from cell to cell.
    view->setTabKeyNavigation(false);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has one fixed height, the font's height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    QHeaderView *header = view->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    // The server's own order until a header is clicked; a third click goes
    // back to it.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    view->setSortingEnabled(true);

    auto *copy = new QAction(tr("Copy"), view);
    copy->setShortcut(QKeySequence::Copy);
    // With WidgetShortcut, Ctrl+C copies only from the view that has focus, each view its own
    // rows.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this, view] { copyRows(view); });
    view->addAction(copy);
    // The same Copy action is the view's context menu.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    return view;
}

void DetailsPane::ask(const StatusTarget &target, DetailsFetch::Era era, int round) {
    const Asked wanted{target.address, target.port, era, round};
    // Example: a server asked in round 3 and selected again in round 3 returns here; in round 4 it
    // is asked again with its lists kept, and the line says "again".
    if (m_asked == wanted)
        return;
    if (m_listsOf != ServerKey{target.address, target.port})
        clearLists();
    m_asked = wanted;
    start();
}

void DetailsPane::showSelection(int selected, const ServerKey *server,
                                const StatusResults::Result *result, int round) {
    // One row with no server and no row at all get the same "select" text; two or more rows get
    // their count.
    if (selected == 0 || !server) {
        showNothing(selected > 1
                        ? tr("%1 servers are selected: select one to see its players and rules.")
                              .arg(selected)
                        : tr("Select a server that answered to see who is playing on it and how "
                             "it is set up."));
        return;
    }
    // A null result is treated as never checked.
    const StatusResults::State state = result ? result->state : StatusResults::State::NotChecked;
    switch (state) {
    case StatusResults::State::NotChecked:
        showNothing(tr("This server has not been checked: its players and rules are asked for "
                       "once it answers a check (F5)."));
        return;
    case StatusResults::State::Checking:
        waitForCheck();
        return;
    case StatusResults::State::Checked:
        break;
    }
    const ServerStatus &status = result->status;
    switch (status.state) {
    case ServerStatus::State::Answering:
        // DetailsFetch::eraOf takes the era from the check's reply, so the fetch follows what that
        // reply showed.
        ask({0, server->address, server->port}, DetailsFetch::eraOf(status.reply), round);
        return;
    case ServerStatus::State::NoAnswer:
        showNothing(tr("This server did not answer the check, so its players and rules are not "
                       "asked for."));
        return;
    case ServerStatus::State::BadReply:
        showNothing(tr("This server's reply to the check was not understood, so its players and "
                       "rules are not asked for."));
        return;
    case ServerStatus::State::BadAddress:
        showNothing(tr("This row's address cannot be asked: only one server's IPv4 address and a "
                       "port from 1 to 65535 are."));
        return;
    }
}

void DetailsPane::refresh() {
    // Nothing asked, a fetch cut short or lists emptied leave m_asked empty, so there is no server
    // to ask again.
    if (m_asked)
        start();
}

void DetailsPane::start() {
    // Requires m_asked set; ask() sets it and refresh() checks it. The "again" wording shows when
    // lists are on show, which ask() keeps only for the same server.
    const QString server = m_asked->address + u':' + m_asked->port;
    m_line->setText(m_listsOf ? tr("Asking %1 again\u2026").arg(server)
                              : tr("Asking %1 for its players and rules\u2026").arg(server));
    // The client ends any fetch before this one without a signal for it.
    m_client->start({0, m_asked->address, m_asked->port}, m_asked->era);
}

void DetailsPane::waitForCheck() {
    stop();
    m_line->setText(tr("The server is being checked; its players and rules are asked for once "
                       "it answers."));
}

void DetailsPane::showNothing(const QString &why) {
    // stop() resets m_asked only for a running fetch, so the reset below also covers one that
    // finished.
    stop();
    clearLists();
    // The lists are gone, so the server shown last is asked again when it
    // is selected again.
    m_asked.reset();
    m_line->setText(why);
}

void DetailsPane::stop() {
    if (!m_client->isRunning())
        return;
    // A fetch that finished keeps m_asked, which is what lets ask() skip the same round.
    m_client->stop();
    // Cut short: the same server is asked again when it is wanted again.
    m_asked.reset();
}

bool DetailsPane::isFetching() const {
    return m_client->isRunning();
}

void DetailsPane::finished(const ServerDetails &details) {
    using State = ServerDetails::State;
    // m_asked names the server these lists came from; only stop() and showNothing() reset it, and
    // both end the fetch first.
    m_listsOf = ServerKey{m_asked->address, m_asked->port};
    m_players->setPlayers(details.players);
    m_rules->setRules(details.rules);
    // A tab shows a count only for a list that was read: "Players (0)" for a read empty list,
    // plain "Players" for one that was not read.
    showCounts(details.playersState == State::Read ? std::optional<int>(int(details.players.size()))
                                                   : std::nullopt,
               details.rulesState == State::Read ? std::optional<int>(int(details.rules.size()))
                                                 : std::nullopt);
    m_line->setText(
        outcomeLine(details, QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

void DetailsPane::failed(const QString &message) {
    // The lists and m_listsOf stay as they were; only the line changes.
    m_line->setText(tr("The server could not be asked: %1").arg(message));
}

void DetailsPane::clearLists() {
    m_listsOf.reset();
    m_players->setPlayers({});
    m_rules->setRules({});
    showCounts(std::nullopt, std::nullopt);
}

void DetailsPane::showCounts(std::optional<int> players, std::optional<int> rules) {
    // The & marks the mnemonic, so Alt+P and Alt+U switch between the tabs.
    m_tabs->setTabText(0, players ? tr("&Players (%1)").arg(*players) : tr("&Players"));
    m_tabs->setTabText(1, rules ? tr("R&ules (%1)").arg(*rules) : tr("R&ules"));
}

void DetailsPane::copyRows(QTableView *view) {
    // selectedRows() comes in the order rows were selected, hence the sort by row.
    QModelIndexList chosen = view->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return;
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    // The proxy is read, so the text and the order are those shown, sorted by a header if one is.
    const QAbstractItemModel *shown = view->model();
    QStringList lines;
    for (const QModelIndex &index : std::as_const(chosen)) {
        QStringList cells;
        // Every column of the shown model goes in, cells joined by tabs and rows by newlines.
        for (int column = 0; column < shown->columnCount(); ++column)
            cells.append(shown->index(index.row(), column).data().toString());
        lines.append(cells.join(u'\t'));
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}
