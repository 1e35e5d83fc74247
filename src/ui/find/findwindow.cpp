// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/find/findwindow.h"

#include "core/join/modfolder.h"
#include "core/serverlist/finderwalk.h"
#include "net/masters/masterclient.h"
#include "net/status/statusclient.h"
#include "ui/common/actionbutton.h"
#include "ui/common/programicon.h"
#include "ui/find/foundserversmodel.h"
#include "ui/join/joinaction.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/detailspane.h"
#include "ui/status/servertable.h"
#include "ui/status/statuscolumns.h"
#include "ui/status/statusresults.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// Finds game servers: it asks master servers for their lists of server addresses, then asks each
// listed server for its status, and lets the user filter, copy, join or add the found servers to
// favourites. A run goes through m_phase: find() takes numeric IPv4 masters as they are and looks
// up the rest by name, resolved() waits until no lookup is pending, askMasters() queries the
// masters, their batches fill m_model, mastersFound() records each master's problem and
// startCheck() asks the servers, and checkBatch() ends the run when the last batch comes. stop()
// aborts any stage, and failed() ends a run on a client's error. Model, selection and phase
// changes all restart one zero-interval timer, so the buttons, details pane and count are
// refreshed once per pass of the event loop.
FindWindow::FindWindow(ListCommands &commands, UserDialogs &dialogs, const QString &gameFolder,
                       const QStringList &masters, QWidget *listOwner, MasterClient *masterClient,
                       StatusClient *statusClient, DetailsClient *details)
    : QWidget(listOwner, Qt::Window), m_commands(commands), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("findwindow"));
    setWindowTitle(tr("Find servers"));
    setWindowIcon(programIcon());

    // A client passed in is reparented to this window, so it is deleted with the window just as
    // one made here is.
    m_masterClient = masterClient ? masterClient : new MasterClient(this);
    m_masterClient->setParent(this);
    m_statusClient = statusClient ? statusClient : new StatusClient(this);
    m_statusClient->setParent(this);
    // Order matters: the model reads m_results, the filter wraps the model, and the table set up
    // in createControls shows the filter.
    m_results = new StatusResults(this);
    m_model = new FoundServersModel(*m_results, this);
    m_filter = new FoundServersFilter(*m_model, this);
    m_details = new DetailsPane(details, this);
    // Must come before createControls, which describes m_masterList in the masters line.
    readMasters(gameFolder, masters);
    createControls();
    // Each mod is added after the "any" item that createControls puts first; the item's data is
    // the folder name, later used as the master filter.
    const QStringList mods = modFolders(gameFolder);
    for (const QString &mod : mods)
        m_folder->addItem(mod, mod);
    // Wiring needs the controls and the table's selection model to exist already.
    wire();
    showCount();
    updateCommands();
    updateDetails();
}

// stop aborts pending host lookups and both clients' sessions before the members are destroyed; it
// returns at once when no run is going.
FindWindow::~FindWindow() {
    stop();
}

// The Masters setting wins over the game folder; with both empty, m_masterList keeps no masters,
// m_masters stays empty and Find stays disabled.
void FindWindow::readMasters(const QString &gameFolder, const QStringList &setting) {
    // No game folder chosen yet: an empty path would read the files of
    // whatever folder the program was started in.
    if (!setting.isEmpty())
        m_masterList = MasterListReader::fromSetting(setting);
    else if (!gameFolder.isEmpty())
        m_masterList = MasterListReader::readGameFolder(gameFolder);
    // Each master starts unresolved, with lookupId -1 meaning no lookup pending and no problem
    // text.
    for (const MasterAddress &address : std::as_const(m_masterList.masters))
        m_masters.append(Master{address, 0, false, -1, {}});
}

// The mods the game folder holds: the folders with a liblist.gam, as the
// game finds them.
QStringList FindWindow::modFolders(const QString &gameFolder) const {
    QStringList mods;
    if (gameFolder.isEmpty())
        return mods;
    const QDir folder(gameFolder);
    // Only readable subfolders, without . and .., sorted by name, which becomes the order of the
    // Game list.
    const QStringList names =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        // The name goes into the question to the masters: a plain folder
        // name only.
        if (!ModFolder::isPlainName(name) || name.contains(u'\\'))
            continue;
        const QDir mod(folder.filePath(name));
        const QStringList files = mod.entryList(QDir::Files);
        // The match ignores case, so LIBLIST.GAM counts as well as liblist.gam.
        if (std::any_of(files.cbegin(), files.cend(), [](const QString &file) {
                return file.compare(QLatin1String("liblist.gam"), Qt::CaseInsensitive) == 0;
            }))
            mods.append(name);
    }
    return mods;
}

void FindWindow::createControls() {
    m_mastersLine = new QLabel(this);
    m_mastersLine->setObjectName(QStringLiteral("findMasters"));
    m_mastersLine->setWordWrap(true);
    m_mastersLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QStringList lines;
    for (const MasterAddress &master : std::as_const(m_masterList.masters)) {
        const QString name = master.host + u':' + QString::number(master.port);
        // A line number above 0 means the master came from a file at that line; otherwise it came
        // from the Masters setting.
        lines.append(master.line > 0 ? tr("%1, from %2, line %3")
                                           .arg(name, QDir::toNativeSeparators(master.origin))
                                           .arg(master.line)
                                     : tr("%1, from the Masters setting").arg(name));
    }
    // With no master at all, the label gives one sentence per file problem found while reading; a
    // None problem adds nothing.
    if (lines.isEmpty()) {
        QStringList why;
        for (const MasterList::FileProblem &problem : std::as_const(m_masterList.problems)) {
            const QString path = QDir::toNativeSeparators(problem.path);
            switch (problem.problem) {
            case MasterList::Problem::Missing:
                why.append(tr("%1 is not there.").arg(path));
                break;
            case MasterList::Problem::Unreadable:
                why.append(tr("%1 cannot be read: %2").arg(path, problem.detail));
                break;
            case MasterList::Problem::NoMasterBlock:
                why.append(tr("%1 has no Master block.").arg(path));
                break;
            case MasterList::Problem::NoUsableLine:
                why.append(tr("%1 names no master server that can be asked.").arg(path));
                break;
            case MasterList::Problem::None:
                break;
            }
        }
        m_mastersLine->setText(tr("No master server is named.") + u' ' + why.join(u' '));
    } else {
        m_mastersLine->setText(
            tr("Master servers asked: %1").arg(lines.join(QStringLiteral("; "))));
    }

    auto *folderLabel = new QLabel(tr("&Game:"), this);
    m_folder = new QComboBox(this);
    m_folder->setObjectName(QStringLiteral("findFolder"));
    m_folder->setAccessibleName(tr("Game"));
    // The "any" item carries an empty string, which askMasters turns into no filter.
    m_folder->addItem(tr("any"), QString());
    folderLabel->setBuddy(m_folder);
    m_find = new QPushButton(tr("&Find"), this);
    m_find->setObjectName(QStringLiteral("findFind"));
    m_find->setToolTip(tr("Asks the master servers for their lists, then every server listed."));
    m_stop = new QPushButton(tr("&Stop"), this);
    m_stop->setObjectName(QStringLiteral("findStop"));
    m_stop->setToolTip(tr("Stops at once; nothing more is sent."));

    auto *filterLabel = new QLabel(tr("F&ilter:"), this);
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(QStringLiteral("findFilter"));
    m_filterText->setAccessibleName(tr("Filter by name or map"));
    m_filterText->setPlaceholderText(tr("Name or map"));
    m_filterText->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filterText);
    m_notEmpty = new QCheckBox(tr("Not &empty"), this);
    m_notEmpty->setObjectName(QStringLiteral("findNotEmpty"));
    m_notFull = new QCheckBox(tr("Not f&ull"), this);
    m_notFull->setObjectName(QStringLiteral("findNotFull"));
    m_hideSteam = new QCheckBox(tr("&Hide Steam-protocol servers"), this);
    m_hideSteam->setObjectName(QStringLiteral("findHideSteam"));
    m_hideSteam->setToolTip(tr("Servers of protocol 47 and up, which the game of that era "
                               "cannot join."));

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("findTable"));
    m_table->setAccessibleName(tr("Servers found"));
    // A found server's name is the one it gives: the list's own name column
    // would say the same again.
    const int tableWidth = ServerTable::setUp(*m_table, m_filter, {StatusColumns::ServerName});

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("findProblems"));
    m_problems->setWordWrap(true);
    m_problems->hide();

    m_addAction = new QAction(tr("Add to favourites"), this);
    m_addAction->setToolTip(tr("Adds the selected servers that are not in the list yet. You can "
                               "undo this."));
    m_copy = new QAction(tr("Copy address"), this);
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setToolTip(tr("Copies the selected servers' addresses, one a line (Ctrl+C)."));
    // The selection lists the selected entries in table order; the status given is only that of
    // the first selected row, and none when nothing is selected.
    m_join = new JoinAction(
        tr("Join server"), tr("Enter"),
        [this] {
            JoinAction::Selection selection;
            const QList<int> rows = selectedRows();
            for (const int row : rows)
                selection.rows.append(m_model->entryAt(row));
            if (!rows.isEmpty())
                selection.status = m_model->statusOf(rows.constFirst());
            return selection;
        },
        this);
    // Widget-with-children context keeps Ctrl+C and Enter tied to the table, so in the filter box
    // Ctrl+C still copies the box's text.
    for (QAction *action : {static_cast<QAction *>(m_join), m_addAction, m_copy}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_table->addAction(action);
    }
    // Right-clicking the table shows these same three actions as its menu.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_add = new QPushButton(tr("&Add to favourites"), this);
    m_add->setObjectName(QStringLiteral("findAdd"));
    showActionOn(m_addAction, m_add);
    m_copyButton = new QPushButton(tr("&Copy address"), this);
    m_copyButton->setObjectName(QStringLiteral("findCopy"));
    showActionOn(m_copy, m_copyButton);
    m_joinButton = new QPushButton(tr("&Join"), this);
    m_joinButton->setObjectName(QStringLiteral("findJoin"));
    showActionOn(m_join, m_joinButton);
    m_joinProgress = new QLabel(this);
    m_joinProgress->setObjectName(QStringLiteral("findJoinProgress"));
    m_joinProgress->hide();
    // With auto-default off, Enter is not taken by a focused button; the accessible name drops the
    // mnemonic marker, e.g. "&Find" gives "Find".
    for (QPushButton *button : {m_find, m_stop, m_add, m_copyButton, m_joinButton}) {
        button->setAutoDefault(false);
        button->setAccessibleName(button->text().remove(u'&'));
    }
    m_join->joinOnEnter(m_table);

    // Escape closes the window through close(), so closeEvent stops any run.
    auto *closeKey = new QAction(this);
    closeKey->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    addAction(closeKey);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(folderLabel);
    findRow->addWidget(m_folder);
    findRow->addWidget(m_find);
    findRow->addWidget(m_stop);
    findRow->addStretch(1);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filterText, 1);
    filterRow->addWidget(m_notEmpty);
    filterRow->addWidget(m_notFull);
    filterRow->addWidget(m_hideSteam);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_table);
    splitter->addWidget(m_details);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(m_count, 1);
    commandRow->addWidget(m_joinProgress);
    commandRow->addWidget(m_add);
    commandRow->addWidget(m_copyButton);
    commandRow->addWidget(m_joinButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_mastersLine);
    layout->addLayout(findRow);
    layout->addLayout(filterRow);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_problems);
    layout->addLayout(commandRow);

    // Tab goes top to bottom: find row, filter row, table, details pane, then the command buttons.
    setTabOrder(m_folder, m_find);
    setTabOrder(m_find, m_stop);
    setTabOrder(m_stop, m_filterText);
    setTabOrder(m_filterText, m_notEmpty);
    setTabOrder(m_notEmpty, m_notFull);
    setTabOrder(m_notFull, m_hideSteam);
    setTabOrder(m_hideSteam, m_table);
    setTabOrder(m_table, m_details->tabs());
    setTabOrder(m_details->tabs(), m_details->playersView());
    setTabOrder(m_details->playersView(), m_details->rulesView());
    setTabOrder(m_details->rulesView(), m_add);
    setTabOrder(m_add, m_copyButton);
    setTabOrder(m_copyButton, m_joinButton);
    // Width is the table's columns plus both frame edges plus 40, e.g. 700 + 2 × 1 + 40 = 742, and
    // 640 high.
    resize(tableWidth + 2 * m_table->frameWidth() + 40, 640);
}

void FindWindow::wire() {
    // Restarting a single-shot timer that is already waiting does not add a second timeout, so a
    // burst of many rowsInserted signals yields one refresh.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, [this] {
        updateCommands();
        updateDetails();
        showCount();
    });
    const auto changed = [this] { m_updateTimer.start(); };

    connect(m_find, &QPushButton::clicked, this, &FindWindow::find);
    connect(m_stop, &QPushButton::clicked, this, &FindWindow::stop);
    // The filter controls feed the proxy directly; the rows it adds or removes then reach the
    // refresh through the signals wired below.
    connect(m_filterText, &QLineEdit::textChanged, m_filter, &FoundServersFilter::setText);
    connect(m_notEmpty, &QCheckBox::toggled, m_filter, &FoundServersFilter::setNotEmpty);
    connect(m_notFull, &QCheckBox::toggled, m_filter, &FoundServersFilter::setNotFull);
    connect(m_hideSteam, &QCheckBox::toggled, m_filter, &FoundServersFilter::setHideSteam);
    connect(m_addAction, &QAction::triggered, this, &FindWindow::addSelected);
    // Addresses go one per line in table order; with no selection the clipboard is left as it was.
    connect(m_copy, &QAction::triggered, this, [this] {
        QStringList lines;
        const QList<int> rows = selectedRows();
        for (const int row : rows)
            lines.append(addressText(m_model->entryAt(row)));
        if (!lines.isEmpty())
            QGuiApplication::clipboard()->setText(lines.join(u'\n'));
    });

    // Each batch of addresses joins the model as host and port strings; the batch flagged finished
    // moves the run on to checking.
    connect(m_masterClient, &MasterClient::batchReady, this,
            [this](const QList<MasterQuery::ServerAddress> &found, bool finished) {
                QList<ServerKey> servers;
                servers.reserve(found.size());
                for (const MasterQuery::ServerAddress &server : found)
                    servers.append(
                        {QHostAddress(server.ipv4).toString(), QString::number(server.port)});
                m_model->addServers(servers);
                if (finished)
                    mastersFound(true);
            });
    // A failure of either client ends the whole run, not just its stage.
    connect(m_masterClient, &DatagramSession::failed, this,
            [this](const QString &message) { failed(message); });
    connect(m_statusClient, &StatusClient::batchReady, this, &FindWindow::checkBatch);
    connect(m_statusClient, &DatagramSession::failed, this,
            [this](const QString &message) { failed(message); });

    // Any change to the shown rows or to the selection schedules the combined refresh.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_filter, signal, this, changed);
    connect(m_filter, &QAbstractItemModel::modelReset, this, changed);
    connect(m_filter, &QAbstractItemModel::dataChanged, this, changed);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
}

QString FindWindow::masterName(const Master &master) const {
    return master.address.host + u':' + QString::number(master.address.port);
}

bool FindWindow::isRunning() const {
    return m_phase != Phase::Idle;
}

void FindWindow::find() {
    if (m_masters.isEmpty())
        return;
    // A running search is stopped first; stop marks the run as stopped by the user, so that mark
    // and any earlier failure are cleared for the new run.
    stop();
    m_stopped = false;
    m_failure.clear();
    m_model->clear();
    m_phase = Phase::Resolving;
    int pending = 0;
    for (int index = 0; index < m_masters.size(); ++index) {
        Master &master = m_masters[index];
        master.resolved = false;
        master.problem.clear();
        master.lookupId = -1;
        // A master given as an IPv4 address needs no lookup; a host name does not parse as an
        // address and goes to QHostInfo.
        const QHostAddress numeric(master.address.host);
        if (numeric.protocol() == QAbstractSocket::IPv4Protocol) {
            master.ipv4 = numeric.toIPv4Address();
            master.resolved = true;
            continue;
        }
        ++pending;
        // The id is kept so stop can abort the lookup; the callback keeps only IPv4 addresses and
        // reports by the master's index.
        master.lookupId =
            QHostInfo::lookupHost(master.address.host, this, [this, index](const QHostInfo &info) {
                QList<quint32> ipv4s;
                const QList<QHostAddress> all = info.addresses();
                for (const QHostAddress &address : all) {
                    if (address.protocol() == QAbstractSocket::IPv4Protocol)
                        ipv4s.append(address.toIPv4Address());
                }
                resolved(index, ipv4s, info.errorString());
            });
    }
    // When every master was numeric no callback will come, so the masters are asked at once;
    // otherwise the last lookup's callback does it.
    if (pending == 0)
        askMasters();
    m_updateTimer.start();
}

void FindWindow::resolved(int index, const QList<quint32> &ipv4s, const QString &why) {
    // A callback arriving after stop or a new find is ignored, as is one whose index is out of
    // range.
    if (m_phase != Phase::Resolving || index >= m_masters.size())
        return;
    Master &master = m_masters[index];
    // Clearing the id first lets the check below see this lookup as done, so the last callback to
    // return is the one that asks the masters.
    master.lookupId = -1;
    if (ipv4s.isEmpty()) {
        master.problem = tr("%1: its name was not found (%2)").arg(masterName(master), why);
    } else {
        // A name giving several IPv4 addresses is asked at the first only.
        master.ipv4 = ipv4s.constFirst();
        master.resolved = true;
    }
    if (std::none_of(m_masters.cbegin(), m_masters.cend(),
                     [](const Master &other) { return other.lookupId >= 0; }))
        askMasters();
}

// Only resolved masters are asked; when none resolved, the run ends and showProblems lists each
// lookup failure.
void FindWindow::askMasters() {
    QList<MasterQuery::ServerAddress> asked;
    for (const Master &master : std::as_const(m_masters)) {
        if (master.resolved)
            asked.append({master.ipv4, master.address.port});
    }
    showProblems();
    if (asked.isEmpty()) {
        finishRun();
        return;
    }
    m_phase = Phase::AskingMasters;
    const QString folder = m_folder->currentData().toString();
    // "any" gives an empty filter; a folder named mymod gives \gamedir\mymod, its Latin-1 bytes
    // going straight into the query.
    const QByteArray filter =
        folder.isEmpty() ? QByteArray() : QByteArrayLiteral("\\gamedir\\") + folder.toLatin1();
    m_masterClient->start(asked, filter);
    m_updateTimer.start();
}

// Each master's outcome is found by the address and port it was asked at; a master missing from
// the client's states keeps the problem it had.
void FindWindow::mastersFound(bool) {
    // Each master's outcome, by the address it was asked at.
    const QList<MasterQuery::MasterState> &states = m_masterClient->masters();
    for (Master &master : m_masters) {
        if (!master.resolved)
            continue;
        const auto state =
            std::find_if(states.cbegin(), states.cend(), [&master](const auto &asked) {
                return asked.master.ipv4 == master.ipv4 && asked.master.port == master.address.port;
            });
        if (state == states.cend())
            continue;
        switch (state->outcome) {
        case MasterQuery::Outcome::NoAnswer:
            master.problem = tr("%1: no answer").arg(masterName(master));
            break;
        case MasterQuery::Outcome::PageMissing:
            master.problem = tr("%1: part of its list did not come").arg(masterName(master));
            break;
        case MasterQuery::Outcome::StoppedAtBound:
            master.problem = tr("%1: its list was cut short at the most this window asks for")
                                 .arg(masterName(master));
            break;
        case MasterQuery::Outcome::Asking:
        case MasterQuery::Outcome::Answered:
            break;
        }
    }
    showProblems();
    // With no address found there is nothing to check, so the run ends here with the problems
    // shown.
    if (m_model->rowCount() == 0) {
        finishRun();
        return;
    }
    startCheck();
}

void FindWindow::startCheck() {
    // The round number goes with each selection to the details pane.
    ++m_round;
    m_phase = Phase::Checking;
    m_statusClient->start(m_results->beginCheck(m_model->servers()));
    m_updateTimer.start();
}

void FindWindow::checkBatch(const StatusBatch &batch) {
    for (const ServerStatus &status : batch.statuses)
        m_results->addResult(status);
    // endCheck runs before finishRun, so the results are closed before the count shows the run as
    // finished.
    if (batch.finished) {
        m_results->endCheck();
        finishRun();
    }
}

void FindWindow::finishRun() {
    // Idle without m_stopped set marks a run that ended on its own, which lets showProblems add
    // its hint.
    m_phase = Phase::Idle;
    showProblems();
    m_updateTimer.start();
}

void FindWindow::failed(const QString &message) {
    // stop marks the run as stopped by the user; clearing that mark keeps the failure from reading
    // as a user stop, and m_failure makes showCount print the message in place of the counts.
    stop();
    m_stopped = false;
    m_failure = message;
    m_updateTimer.start();
}

void FindWindow::stop() {
    // When idle there is nothing to abort, and m_stopped keeps its value.
    if (m_phase == Phase::Idle)
        return;
    for (Master &master : m_masters) {
        if (master.lookupId >= 0)
            QHostInfo::abortHostLookup(master.lookupId);
        master.lookupId = -1;
    }
    m_masterClient->stop();
    m_statusClient->stop();
    m_results->endCheck();
    m_details->stop();
    m_phase = Phase::Idle;
    m_stopped = true;
    m_updateTimer.start();
}

// One line per master that has a problem, joined by newlines; the label hides when there is none.
void FindWindow::showProblems() {
    QStringList lines;
    int failedMasters = 0;
    for (const Master &master : std::as_const(m_masters)) {
        if (!master.problem.isEmpty()) {
            lines.append(master.problem);
            ++failedMasters;
        }
    }
    // The hint needs a run that ended on its own with no server found and a problem for every
    // master, e.g. both of two masters with no answer; if one answered with an empty list, only
    // the other's problem is shown.
    const bool asked = m_phase == Phase::Idle && !m_stopped;
    if (asked && !m_masters.isEmpty() && m_model->rowCount() == 0 &&
        failedMasters == m_masters.size())
        lines.append(tr("No master server answered. Paste addresses from your network's web "
                        "list of servers into the main window instead."));
    m_problems->setText(lines.join(u'\n'));
    m_problems->setVisible(!lines.isEmpty());
}

QString FindWindow::foundText(int found) {
    // Singular for exactly one server, plural for any other count, including 0.
    return found == 1 ? tr("1 server found") : tr("%1 servers found").arg(found);
}

void FindWindow::showCount() {
    const int found = m_model->rowCount();
    const int shown = m_filter->rowCount();
    QString text;
    switch (m_phase) {
    case Phase::Resolving:
        text = tr("Looking up the master servers\u2026");
        break;
    case Phase::AskingMasters:
        text = tr("Asking the master servers: ") + foundText(found);
        break;
    case Phase::Checking:
    case Phase::Idle: {
        // A failure replaces the counts both while checking and once idle.
        if (!m_failure.isEmpty()) {
            text = tr("Finding could not go on: %1").arg(m_failure);
            break;
        }
        // Before any run, or after a run that found nothing, the count line stays empty and the
        // problems line says why.
        if (m_phase == Phase::Idle && found == 0 && !m_stopped)
            break;
        int checked = 0;
        int answering = 0;
        // checked counts rows with any status; answering counts those whose state is Answering.
        for (int row = 0; row < found; ++row) {
            if (const ServerStatus *status = m_model->statusOf(row)) {
                ++checked;
                answering += status->state == ServerStatus::State::Answering;
            }
        }
        text = foundText(found) + tr(", %1 checked, %2 answering").arg(checked).arg(answering);
        // The shown count appears only when the filter hides rows, e.g. "120 servers found, 100
        // checked, 40 answering, 80 shown".
        if (shown != found)
            text += tr(", %1 shown").arg(shown);
        if (m_stopped)
            text = tr("Stopped: ") + text;
        break;
    }
    }
    m_count->setText(text);
}

QList<int> FindWindow::selectedRows() const {
    // Sorting by view row keeps copy, add and join in the order the table shows; the rows returned
    // are then source rows of the model.
    QModelIndexList chosen = m_table->selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<int> rows;
    for (const QModelIndex &index : chosen)
        rows.append(m_filter->mapToSource(index).row());
    return rows;
}

void FindWindow::setListBusy(bool busy) {
    m_listBusy = busy;
    updateCommands();
}

// The game choice is locked during a run, since askMasters has already read it for the filter.
void FindWindow::updateCommands() {
    m_find->setEnabled(!m_masters.isEmpty() && !isRunning());
    m_stop->setEnabled(isRunning());
    m_folder->setEnabled(!isRunning());
    const QList<int> rows = selectedRows();
    m_copy->setEnabled(!rows.isEmpty());
    // Add is enabled only when at least one selected server is not yet in the favourites, and
    // never while the list is busy.
    const bool anyNew = std::any_of(rows.cbegin(), rows.cend(), [this](int row) {
        const ServerEntry entry = m_model->entryAt(row);
        return !m_commands.list().isListed(entry.address, entry.port);
    });
    m_addAction->setEnabled(!m_listBusy && anyNew);
    m_join->update();
}

void FindWindow::updateDetails() {
    // While the window is hidden the details pane stops.
    if (!isVisible()) {
        m_details->stop();
        return;
    }
    const QList<int> rows = selectedRows();
    // With none or several rows selected, the pane gets only the count, with no server and no
    // result.
    if (rows.size() != 1) {
        m_details->showSelection(int(rows.size()), nullptr, nullptr, m_round);
        return;
    }
    const ServerKey &server = m_model->servers().at(rows.constFirst());
    // The result may be null when the server has not been checked yet.
    m_details->showSelection(1, &server, m_results->find(server), m_round);
}

void FindWindow::addSelected() {
    // Servers already listed are skipped, so selecting only listed ones adds nothing.
    if (m_listBusy)
        return;
    ServerEntries entries;
    const QList<int> rows = selectedRows();
    for (const int row : rows) {
        ServerEntry entry = m_model->entryAt(row);
        if (m_commands.list().isListed(entry.address, entry.port))
            continue;
        // A reply's texts hold no control character; a server that gives
        // no name is named as the finder names what it adds.
        if (entry.name.trimmed().isEmpty())
            entry.name = kAddedName.toString();
        entries.append(entry);
    }
    if (entries.isEmpty())
        return;
    // The user has been told why when the snapshot cannot be written.
    m_commands.addNew(entries);
    // Refreshing at once greys Add when every selected server is now listed.
    updateCommands();
}

void FindWindow::setJoinProgress(const QString &text) {
    m_joinProgress->setText(text);
    // An empty text hides the label, so it takes no room when no join is going on.
    m_joinProgress->setVisible(!text.isEmpty());
}

void FindWindow::closeEvent(QCloseEvent *event) {
    // stop returns early when idle, so the details pane is stopped separately; the close is always
    // accepted.
    stop();
    m_details->stop();
    event->accept();
}
