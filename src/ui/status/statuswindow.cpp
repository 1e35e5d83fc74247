// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statuswindow.h"

#include "net/status/statusclient.h"
#include "ui/common/actionbutton.h"
#include "ui/common/onscreen.h"
#include "ui/common/programicon.h"
#include "ui/common/userdialogs.h"
#include "ui/join/joinaction.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/detailspane.h"
#include "ui/status/serversortmodel.h"
#include "ui/status/servertable.h"
#include "ui/status/statuscommands.h"
#include "ui/status/statusresults.h"
#include "ui/status/statustablemodel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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
    m_results = new StatusResults(this);
    m_model = new StatusTableModel(m_commands.list(), *m_results, this);
    m_sorted = new ServerSortModel(this);
    m_sorted->setSourceModel(m_model);
    m_details = new DetailsPane(details, this);
    createControls();
    wire();
    showCount();
    updateCommands();
}

void StatusWindow::wire() {
    m_commandsTimer.setSingleShot(true);
    m_commandsTimer.setInterval(0);
    connect(&m_commandsTimer, &QTimer::timeout, this, &StatusWindow::updateCommands);
    m_detailsTimer.setSingleShot(true);
    m_detailsTimer.setInterval(0);
    connect(&m_detailsTimer, &QTimer::timeout, this, &StatusWindow::updateDetails);

    connect(m_client, &StatusClient::batchReady, this, &StatusWindow::batchCame);
    connect(m_client, &StatusClient::failed, this, &StatusWindow::failed);
    connect(m_statusCommands->joinAction(), &JoinAction::joinRequested, this,
            &StatusWindow::joinRequested);

    // The rows, their results and the selection decide what the commands
    // may do and what the pane shows; a burst of changes is followed once.
    const auto changed = [this] {
        m_commandsTimer.start();
        m_detailsTimer.start();
    };
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, changed);
    connect(m_model, &QAbstractItemModel::modelReset, this, changed);
    connect(m_model, &QAbstractItemModel::dataChanged, this, changed);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    // The count line goes with the results the table shows.
    connect(m_results, &StatusResults::shown, this, &StatusWindow::showCount);
    connect(m_results, &StatusResults::allChanged, this, &StatusWindow::showCount);
}

StatusWindow::~StatusWindow() {
    m_client->stop();
}

void StatusWindow::createControls() {
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("statusTable"));
    m_table->setAccessibleName(tr("Server status"));
    m_tableWidth = ServerTable::setUp(*m_table, m_sorted);
    m_statusCommands =
        new StatusCommands(m_commands, m_dialogs, *m_model, *m_sorted, *m_table, *this);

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
    m_stop->setAccessibleDescription(m_stop->toolTip());
    m_checkAgain->setAccessibleDescription(m_checkAgain->toolTip());
    connect(m_stop, &QPushButton::clicked, this, &StatusWindow::stop);
    connect(m_checkAgain, &QPushButton::clicked, this, &StatusWindow::check);

    // The commands' buttons show their actions.
    const auto commandButton = [this](const QString &text, const char *name, QAction *action) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        showActionOn(action, button);
        return button;
    };
    m_copy = commandButton(tr("&Copy address"), "statusCopy", m_statusCommands->copyAction());
    m_removeSilent = commandButton(tr("&Remove servers that did not answer"), "statusRemoveSilent",
                                   m_statusCommands->removeSilentAction());
    m_ownNames = commandButton(tr("Use the servers' own &names"), "statusOwnNames",
                               m_statusCommands->ownNamesAction());
    m_selectedNames = commandButton(tr("Own names for se&lected"), "statusSelectedNames",
                                    m_statusCommands->selectedNamesAction());
    m_join = commandButton(tr("&Join"), "statusJoin", m_statusCommands->joinAction());
    // What a Join waits for: its server's answer, the game's end.
    m_joinProgress = new QLabel(this);
    m_joinProgress->setObjectName(QStringLiteral("statusJoinProgress"));
    m_joinProgress->hide();
    for (QPushButton *button :
         {m_stop, m_checkAgain, m_copy, m_removeSilent, m_ownNames, m_selectedNames, m_join}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text().remove(u'&'));
    }
    m_statusCommands->joinAction()->joinOnEnter(m_table);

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
    m_results->endCheck();
    m_outcome = Outcome::Stopped;
    showCount();
    updateCommands();
}

void StatusWindow::batchCame(const StatusBatch &batch) {
    for (const ServerStatus &status : batch.statuses)
        m_results->addResult(status);
    if (batch.finished)
        finished();
}

void StatusWindow::finished() {
    m_results->endCheck();
    m_outcome = Outcome::Finished;
    showCount();
    updateCommands();
}

void StatusWindow::failed(const QString &message) {
    m_results->endCheck();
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

void StatusWindow::setListBusy(bool busy) {
    m_statusCommands->setListBusy(busy);
}

void StatusWindow::removeSilent() {
    m_statusCommands->removeSilent();
}

void StatusWindow::useOwnNames() {
    m_statusCommands->useOwnNames();
}

void StatusWindow::useOwnNamesForSelected() {
    m_statusCommands->useOwnNamesForSelected();
}

void StatusWindow::copyAddresses() {
    m_statusCommands->copyAddresses();
}

void StatusWindow::copyRows() {
    m_statusCommands->copyRows();
}

void StatusWindow::joinSelected() {
    m_statusCommands->joinAction()->joinSelected();
}

JoinAction *StatusWindow::joinAction() const {
    return m_statusCommands->joinAction();
}

void StatusWindow::setJoinProgress(const QString &text) {
    m_joinProgress->setText(text);
    m_joinProgress->setVisible(!text.isEmpty());
}

void StatusWindow::updateCommands() {
    m_commandsTimer.stop();
    const bool checking = isChecking();
    m_stop->setEnabled(checking);
    m_checkAgain->setEnabled(!checking);
    m_statusCommands->update();
    // Rows come and go while the window is open; the counts follow them.
    showCount();
}

void StatusWindow::updateDetails() {
    m_detailsTimer.stop();
    // Asked for only while the user can see them.
    if (!isVisible()) {
        m_details->stop();
        return;
    }
    const QList<int> rows = m_statusCommands->selectedRows();
    if (rows.size() != 1) {
        m_details->showSelection(int(rows.size()), nullptr, nullptr, m_round);
        return;
    }
    const ServerKey server = ServerKey::of(m_model->entryAt(rows.constFirst()));
    m_details->showSelection(1, &server, m_results->find(server), m_round);
}

void StatusWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The pane says what it would show, and asks if it should.
    m_detailsTimer.start();
}

void StatusWindow::closeEvent(QCloseEvent *event) {
    stop();
    m_details->stop();
    event->accept();
}
