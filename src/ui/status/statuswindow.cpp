// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statuswindow.h"

#include "core/serverlist/finderwalk.h"
#include "net/status/statusclient.h"
#include "ui/common/onscreen.h"
#include "ui/common/programicon.h"
#include "ui/common/userdialogs.h"
#include "ui/join/joinserver.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/detailspane.h"
#include "ui/status/statustablemodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What each column is made wide enough for, besides its caption.
const char *const kColumnSamples[StatusTableModel::ColumnCount] = {"Added by The Tallowmere",
                                                                   "255.255.255.255:27015",
                                                                   "cannot be asked",
                                                                   "999",
                                                                   "32/32 (10 bots)",
                                                                   "de_dust2_cz",
                                                                   "Counter-Strike",
                                                                   "Added by The Tallowmere",
                                                                   "yes",
                                                                   "yes",
                                                                   "48"};

// The height the window may give up some of its own height down to, to sit
// below the list's window rather than over it.
constexpr int kShortestBelow = 480;

} // namespace

StatusWindow::StatusWindow(ListCommands &commands, UserDialogs &dialogs, QWidget *listOwner,
                           StatusClient *client, DetailsClient *details)
    : QWidget(listOwner, Qt::Window), m_commands(commands), m_dialogs(dialogs),
      m_listOwner(listOwner) {
    setObjectName(QStringLiteral("statuswindow"));
    setWindowTitle(tr("Server status"));
    setWindowIcon(programIcon());

    m_client = client ? client : new StatusClient(this);
    m_client->setParent(this);
    m_model = new StatusTableModel(m_commands.list(), this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(StatusTableModel::SortRole);
    m_sorted->setSortLocaleAware(true);
    m_details = new DetailsPane(details, this);
    createControls();

    m_commandsTimer.setSingleShot(true);
    m_commandsTimer.setInterval(0);
    connect(&m_commandsTimer, &QTimer::timeout, this, &StatusWindow::updateCommands);

    connect(m_client, &StatusClient::batchReady, this, &StatusWindow::batchCame);
    connect(m_client, &StatusClient::failed, this, &StatusWindow::failed);
    connect(m_model, &StatusTableModel::resultsChanged, this,
            &StatusWindow::commandsMayHaveChanged);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_model, signal, this, &StatusWindow::commandsMayHaveChanged);
    }
    connect(m_model, &QAbstractItemModel::modelReset, this, &StatusWindow::commandsMayHaveChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &StatusWindow::commandsMayHaveChanged);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StatusWindow::commandsMayHaveChanged);

    showCount();
    updateCommands();
}

StatusWindow::~StatusWindow() {
    m_client->stop();
}

void StatusWindow::createControls() {
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("statusTable"));
    m_table->setAccessibleName(tr("Server status"));
    m_table->setModel(m_sorted);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows are selected: Tab goes on to the details and the commands
    // rather than through a row's eleven cells.
    m_table->setTabKeyNavigation(false);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView *header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The list's own order until a header is clicked; a third click goes
    // back to it.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorClearable(true);
    m_table->setSortingEnabled(true);
    // Room for the sample or the caption, the cell's margins and, for the
    // caption, the sort arrow.
    const QFontMetrics metrics = m_table->fontMetrics();
    m_tableWidth = 0;
    for (int column = 0; column < StatusTableModel::ColumnCount; ++column) {
        const int sample = metrics.horizontalAdvance(QLatin1String(kColumnSamples[column])) + 14;
        const int caption = header->fontMetrics().horizontalAdvance(
                                m_model->headerData(column, Qt::Horizontal).toString()) +
                            28;
        header->resizeSection(column, std::max(sample, caption));
        m_tableWidth += header->sectionSize(column);
    }

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("statusProgress"));
    m_progress->setAccessibleName(tr("Check progress"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("statusCount"));
    m_count->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 48);

    m_stop = new QPushButton(tr("&Stop"), this);
    m_stop->setObjectName(QStringLiteral("statusStop"));
    m_stop->setToolTip(tr("Stops the check; nothing more is sent."));
    m_checkAgain = new QPushButton(tr("Check &again"), this);
    m_checkAgain->setObjectName(QStringLiteral("statusCheckAgain"));
    m_checkAgain->setToolTip(tr("Asks every server in the list again (F5)."));
    m_copy = new QPushButton(tr("&Copy address"), this);
    m_copy->setObjectName(QStringLiteral("statusCopy"));
    m_copy->setToolTip(tr("Copies the selected servers' addresses, one a line "
                          "(Ctrl+C; Ctrl+Shift+C copies the whole rows)."));
    m_removeSilent = new QPushButton(tr("&Remove servers that did not answer"), this);
    m_removeSilent->setObjectName(QStringLiteral("statusRemoveSilent"));
    m_removeSilent->setToolTip(
        tr("Takes the servers that stayed silent out of the list. You can undo this."));
    m_ownNames = new QPushButton(tr("Use the servers' own &names"), this);
    m_ownNames->setObjectName(QStringLiteral("statusOwnNames"));
    m_ownNames->setToolTip(tr("Renames every answering server still called \"%1\" "
                              "after the name it gives itself. You can undo this.")
                               .arg(kAddedName));
    m_selectedNames = new QPushButton(tr("Own names for se&lected"), this);
    m_selectedNames->setObjectName(QStringLiteral("statusSelectedNames"));
    m_selectedNames->setToolTip(tr("Renames the selected answering servers after the "
                                   "names they give themselves. You can undo this."));
    m_join = new QPushButton(tr("&Join"), this);
    m_join->setObjectName(QStringLiteral("statusJoin"));
    m_join->setToolTip(JoinServer::tooltip(tr("Enter")));
    // What a Join waits for: its server's answer, the game's end.
    m_joinProgress = new QLabel(this);
    m_joinProgress->setObjectName(QStringLiteral("statusJoinProgress"));
    m_joinProgress->hide();
    for (QPushButton *button :
         {m_stop, m_checkAgain, m_copy, m_removeSilent, m_ownNames, m_selectedNames, m_join}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text().remove(u'&'));
        button->setAccessibleDescription(button->toolTip());
    }

    connect(m_stop, &QPushButton::clicked, this, &StatusWindow::stop);
    connect(m_checkAgain, &QPushButton::clicked, this, &StatusWindow::check);
    connect(m_copy, &QPushButton::clicked, this, &StatusWindow::copyAddresses);
    connect(m_removeSilent, &QPushButton::clicked, this, &StatusWindow::removeSilent);
    connect(m_ownNames, &QPushButton::clicked, this, &StatusWindow::useOwnNames);
    connect(m_selectedNames, &QPushButton::clicked, this, &StatusWindow::useOwnNamesForSelected);
    connect(m_join, &QPushButton::clicked, this, &StatusWindow::joinSelected);

    // The table's menu and keys.
    m_copyAction = new QAction(tr("Copy address"), m_table);
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyRowsAction = new QAction(tr("Copy rows as text"), m_table);
    m_copyRowsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_selectedNamesAction = new QAction(tr("Use the servers' own names"), m_table);
    m_joinAction = new QAction(tr("Join server"), m_table);
    // A held key joins once.
    m_joinAction->setAutoRepeat(false);
    for (QAction *action : {m_joinAction, m_copyAction, m_copyRowsAction, m_selectedNamesAction}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_table->addAction(action);
    }
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_copyAction, &QAction::triggered, this, &StatusWindow::copyAddresses);
    connect(m_copyRowsAction, &QAction::triggered, this, &StatusWindow::copyRows);
    connect(m_selectedNamesAction, &QAction::triggered, this,
            &StatusWindow::useOwnNamesForSelected);
    connect(m_joinAction, &QAction::triggered, this, &StatusWindow::joinSelected);
    // Enter on a row joins its server.
    m_table->installEventFilter(this);

    // F5 asks again for what has the focus: the selected server's players
    // and rules in the pane, every server elsewhere.
    auto *checkKey = new QAction(this);
    checkKey->setShortcut(QKeySequence(Qt::Key_F5));
    connect(checkKey, &QAction::triggered, this, [this] {
        if (m_details->isAncestorOf(QApplication::focusWidget()))
            m_details->refresh();
        else if (!isChecking())
            check();
    });
    auto *closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    addActions({checkKey, closeKey});

    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_count);
    progressRow->addWidget(m_stop);
    progressRow->addWidget(m_checkAgain);

    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(m_removeSilent);
    commandRow->addWidget(m_ownNames);
    commandRow->addWidget(m_selectedNames);
    commandRow->addStretch(1);
    commandRow->addWidget(m_joinProgress);
    commandRow->addWidget(m_copy);
    commandRow->addWidget(m_join);

    // The details below the table, at their full width: player names and
    // rule values are the longest texts, and the table's columns are many.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("statusSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_details);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(progressRow);
    layout->addLayout(commandRow);

    setTabOrder(m_table, m_details->tabs());
    setTabOrder(m_details->tabs(), m_details->playersView());
    setTabOrder(m_details->playersView(), m_details->rulesView());
    setTabOrder(m_details->rulesView(), m_removeSilent);
    setTabOrder(m_removeSilent, m_ownNames);
    setTabOrder(m_ownNames, m_selectedNames);
    setTabOrder(m_selectedNames, m_copy);
    setTabOrder(m_copy, m_join);
    setTabOrder(m_join, m_stop);
    setTabOrder(m_stop, m_checkAgain);
    // Every column in view where the screen allows it, and room for a dozen
    // rows above half as many players.
    resize(m_tableWidth + 2 * m_table->frameWidth() +
               m_table->verticalScrollBar()->sizeHint().width() + layout->contentsMargins().left() +
               layout->contentsMargins().right(),
           600);
}

void StatusWindow::placeFirstTime() {
    if (m_placed)
        return;
    m_placed = true;
    const QScreen *screen = screenOf(m_listOwner);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    resize(std::min(width(), area.width() * 9 / 10), std::min(height(), area.height() * 9 / 10));
    // The frame is not known before the window is shown; the title bar and
    // borders are allowed for.
    const QSize outer = size() + QSize(16, 40);
    if (!m_listOwner) {
        move(keepOnScreen(area.topLeft(), outer, screen));
        return;
    }
    // Beside the list's window where the screen has room, so that both can
    // be used; below it, else; over it, a little down and right, when the
    // screen is too small for either.
    // Below it, the window gives up some of its height for that, down to
    // what still shows a few rows of the table and of the players.
    const QRect owner = m_listOwner->frameGeometry();
    QPoint place(owner.right() + 8, owner.top());
    if (place.x() + outer.width() > area.right() + 1) {
        place = QPoint(owner.left(), owner.bottom() + 8);
        const int room = area.bottom() + 1 - place.y() - (outer.height() - height());
        if (room < height() && room >= kShortestBelow)
            resize(width(), room);
        else if (room < height())
            place = owner.topLeft() + QPoint(40, 60);
    }
    move(keepOnScreen(place, size() + QSize(16, 40), screen));
}

void StatusWindow::showAndCheck() {
    placeFirstTime();
    show();
    raise();
    activateWindow();
    if (!isChecking())
        check();
}

bool StatusWindow::isChecking() const {
    return m_client->isRunning();
}

void StatusWindow::check() {
    m_client->stop();
    ++m_round;
    const StatusTargets targets = m_model->beginCheck();
    m_outcome = Outcome::Running;
    m_client->start(targets);
    showCount();
    updateCommands();
}

void StatusWindow::stop() {
    if (!isChecking())
        return;
    m_client->stop();
    m_model->endCheck();
    m_outcome = Outcome::Stopped;
    showCount();
    updateCommands();
}

void StatusWindow::batchCame(const StatusBatch &batch) {
    for (const ServerStatus &status : batch.statuses)
        m_model->addResult(status);
    if (batch.finished)
        finished();
    else
        showCount();
}

void StatusWindow::finished() {
    m_model->endCheck();
    m_outcome = Outcome::Finished;
    showCount();
    updateCommands();
}

void StatusWindow::failed(const QString &message) {
    m_model->endCheck();
    m_outcome = Outcome::Failed;
    m_failure = message;
    showCount();
    updateCommands();
}

// Counted in rows of the table, as the user sees them: a server listed twice
// is asked once and counts twice, and a row added during a check is one not
// checked.
void StatusWindow::showCount() {
    const StatusTableModel::Counts counts = m_model->counts();
    m_progress->setRange(0, std::max(1, counts.rows));
    m_progress->setValue(m_outcome == Outcome::None ? 0 : counts.rows == 0 ? 1 : counts.checked);
    const QString checked = tr("%1 of %2 checked").arg(counts.checked).arg(counts.rows);
    switch (m_outcome) {
    case Outcome::None:
        m_count->clear();
        break;
    case Outcome::Running:
        m_count->setText(checked);
        break;
    case Outcome::Stopped:
        m_count->setText(tr("Stopped: ") + checked);
        break;
    case Outcome::Failed:
        m_count->setText(tr("The check could not start: ") + m_failure);
        break;
    case Outcome::Finished: {
        QString text =
            checked + tr(": %1 answering, %2 no answer").arg(counts.answering).arg(counts.noAnswer);
        if (counts.badReply > 0)
            text += tr(", %1 bad reply").arg(counts.badReply);
        m_count->setText(text);
        break;
    }
    }
}

QList<int> StatusWindow::selectedRows() const {
    QModelIndexList chosen = m_table->selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<int> rows;
    rows.reserve(chosen.size());
    for (const QModelIndex &index : chosen)
        rows.append(m_sorted->mapToSource(index).row());
    return rows;
}

QList<int> StatusWindow::rowsWithTheFindersName() const {
    QList<int> rows;
    const ServerEntries &entries = m_commands.list().entries();
    for (int row = 0; row < entries.size(); ++row) {
        if (entries.at(row).name == kAddedName)
            rows.append(row);
    }
    return rows;
}

QList<std::pair<int, QString>> StatusWindow::renames(const QList<int> &rows) const {
    QList<std::pair<int, QString>> changes;
    for (const int row : rows) {
        const ServerStatus *status = m_model->statusOf(row);
        if (!status || status->state != ServerStatus::State::Answering)
            continue;
        // A reply's texts hold no control character: the name is stored as
        // the edit dialog would store it typed, quotes included (the save
        // deals with quotes as it does for any name). An info string's name
        // is its "hostname".
        const QString &name = status->reply.name;
        // A server that gives no name leaves the row's own.
        if (name.trimmed().isEmpty() || name == m_model->entryAt(row).name)
            continue;
        changes.append({row, name});
    }
    return changes;
}

void StatusWindow::setListBusy(bool busy) {
    m_listBusy = busy;
    commandsMayHaveChanged();
}

bool StatusWindow::listMayChange() const {
    return !m_listBusy;
}

void StatusWindow::renameRows(const QList<int> &rows) {
    if (!listMayChange())
        return;
    const QList<std::pair<int, QString>> changes = renames(rows);
    if (changes.isEmpty())
        return;
    // The user has been told why when the snapshot cannot be written; the
    // list then stays as it is.
    m_commands.rename(changes);
}

void StatusWindow::useOwnNames() {
    renameRows(rowsWithTheFindersName());
}

void StatusWindow::useOwnNamesForSelected() {
    renameRows(selectedRows());
}

void StatusWindow::removeSilent() {
    if (!listMayChange())
        return;
    const int count = int(m_model->silentRows().size());
    if (count == 0)
        return;
    const StatusTableModel::Counts counts = m_model->counts();
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (counts.answering + counts.badReply == 0) {
        // Not one reply came back: far more likely this computer is off the
        // network than every server down. Enter keeps the list as it is.
        const QString text =
            (count == 1 ? tr("The one server asked did not answer. Is this computer connected "
                             "to the network?")
                        : tr("None of the %1 servers answered. Is this computer connected to "
                             "the network?")
                              .arg(count)) +
            QStringLiteral("\n\n") +
            tr("Remove them from the list all the same? You can undo this.");
        answer = m_dialogs.message(this, UserDialogs::Icon::Warning, tr("Remove servers"), text,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    } else {
        const QString text = count == 1
                                 ? tr("Remove the server that did not answer from the list? "
                                      "You can undo this.")
                                 : tr("Remove the %1 servers that did not answer from the list? "
                                      "You can undo this.")
                                       .arg(count);
        answer = m_dialogs.message(this, UserDialogs::Icon::Question, tr("Remove servers"), text,
                                   QMessageBox::Yes | QMessageBox::No);
    }
    if (answer != QMessageBox::Yes || !listMayChange())
        return;
    // Taken again: the rows are found by what they are, not where they were
    // when the question was asked.
    const QList<int> silent = m_model->silentRows();
    if (!silent.isEmpty())
        m_commands.remove(silent);
}

void StatusWindow::copyAddresses() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QStringList lines;
    for (const int row : rows)
        lines.append(m_model->addressText(row));
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

void StatusWindow::copyRows() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QStringList lines;
    for (const int row : rows) {
        QStringList cells;
        for (int column = 0; column < StatusTableModel::ColumnCount; ++column)
            cells.append(m_model->index(row, column).data().toString());
        lines.append(cells.join(u'\t'));
    }
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

void StatusWindow::joinSelected() {
    const QList<int> rows = selectedRows();
    ServerEntries entries;
    for (const int row : rows)
        entries.append(m_model->entryAt(row));
    if (!JoinServer::whyNot(entries).isEmpty())
        return;
    // The answer this window has for the row, if any: the server is asked
    // again only without one.
    emit joinRequested(entries.constFirst(), m_model->statusOf(rows.constFirst()));
}

void StatusWindow::setJoinProgress(const QString &text) {
    m_joinProgress->setText(text);
    m_joinProgress->setVisible(!text.isEmpty());
}

void StatusWindow::commandsMayHaveChanged() {
    if (!m_commandsTimer.isActive())
        m_commandsTimer.start();
}

void StatusWindow::updateCommands() {
    m_commandsTimer.stop();
    const bool checking = isChecking();
    const bool mayChange = listMayChange();
    const QList<int> selected = selectedRows();
    m_stop->setEnabled(checking);
    m_checkAgain->setEnabled(!checking);
    m_copy->setEnabled(!selected.isEmpty());
    m_copyAction->setEnabled(!selected.isEmpty());
    m_copyRowsAction->setEnabled(!selected.isEmpty());
    m_removeSilent->setEnabled(mayChange && !m_model->silentRows().isEmpty());
    m_ownNames->setEnabled(mayChange && !renames(rowsWithTheFindersName()).isEmpty());
    const bool selectedRenames = mayChange && !renames(selected).isEmpty();
    m_selectedNames->setEnabled(selectedRenames);
    m_selectedNamesAction->setEnabled(selectedRenames);
    ServerEntries selectedEntries;
    for (const int row : selected)
        selectedEntries.append(m_model->entryAt(row));
    const QString whyNotJoin = JoinServer::whyNot(selectedEntries);
    m_join->setEnabled(whyNotJoin.isEmpty());
    m_join->setToolTip(whyNotJoin.isEmpty() ? JoinServer::tooltip(tr("Enter")) : whyNotJoin);
    m_join->setAccessibleDescription(m_join->toolTip());
    m_joinAction->setEnabled(whyNotJoin.isEmpty());
    // Rows come and go while the window is open; the counts follow them.
    showCount();
    updateDetails();
}

void StatusWindow::updateDetails() {
    // Asked for only while the user can see them.
    if (!isVisible()) {
        m_details->stop();
        return;
    }
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_details->showNothing(tr("Select a server that answered to see who is playing on it and "
                                  "how it is set up."));
        return;
    }
    if (rows.size() > 1) {
        m_details->showNothing(
            tr("%1 servers are selected: select one to see its players and rules.")
                .arg(rows.size()));
        return;
    }
    const int row = rows.first();
    switch (m_model->rowState(row)) {
    case StatusTableModel::RowState::NotChecked:
        m_details->showNothing(tr("This server has not been checked: its players and rules are "
                                  "asked for once it answers a check (F5)."));
        return;
    case StatusTableModel::RowState::Checking:
        m_details->waitForCheck();
        return;
    case StatusTableModel::RowState::Checked:
        break;
    }
    const ServerStatus &status = *m_model->statusOf(row);
    switch (status.state) {
    case ServerStatus::State::Answering: {
        const ServerEntry &entry = m_model->entryAt(row);
        m_details->ask({0, entry.address, entry.port}, DetailsFetch::eraOf(status.reply), m_round);
        return;
    }
    case ServerStatus::State::NoAnswer:
        m_details->showNothing(tr("This server did not answer the check, so its players and rules "
                                  "are not asked for."));
        return;
    case ServerStatus::State::BadReply:
        m_details->showNothing(tr("This server's reply to the check was not understood, so its "
                                  "players and rules are not asked for."));
        return;
    case ServerStatus::State::BadAddress:
        m_details->showNothing(tr("This row's address cannot be asked: only one server's IPv4 "
                                  "address and a port from 1 to 65535 are."));
        return;
    }
}

void StatusWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The pane says what it would show, and asks if it should.
    commandsMayHaveChanged();
}

void StatusWindow::closeEvent(QCloseEvent *event) {
    stop();
    m_details->stop();
    event->accept();
}

bool StatusWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter held down joins once, when it goes down.
            if (!key->isAutoRepeat())
                joinSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
