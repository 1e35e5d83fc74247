// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status/statuscommands.h"

#include "core/serverlist/finderwalk.h"
#include "ui/common/userdialogs.h"
#include "ui/join/joinaction.h"
#include "ui/serverlist/listcommands.h"
#include "ui/serverlist/serverlistmodel.h"
#include "ui/status/statustablemodel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <algorithm>

// The actions are children of this object, itself a child of `window`, so they last as long as the
// window. Nothing here enables or disables them: until update() runs, each keeps QAction's default
// enabled state.
StatusCommands::StatusCommands(ListCommands &commands, UserDialogs &dialogs,
                               StatusTableModel &model, QSortFilterProxyModel &sorted,
                               QTableView &table, QWidget &window)
    : QObject(&window), m_commands(commands), m_dialogs(dialogs), m_model(model), m_sorted(sorted),
      m_table(table), m_window(window) {
    m_copy = new QAction(tr("Copy address"), this);
    // QKeySequence::Copy follows the platform's copy keys. The action is added to the table below
    // with a widget-with-children context, so the key copies addresses only while the table or a
    // widget inside it has the focus.
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setToolTip(tr("Copies the selected servers' addresses, one a line "
                          "(Ctrl+C; Ctrl+Shift+C copies the whole rows)."));
    m_copyRows = new QAction(tr("Copy rows as text"), this);
    m_copyRows->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_removeSilent = new QAction(tr("Remove servers that did not answer"), this);
    m_removeSilent->setToolTip(
        tr("Takes the servers that stayed silent out of the list. You can undo this."));
    m_ownNames = new QAction(tr("Use the servers' own names"), this);
    m_ownNames->setToolTip(tr("Renames every answering server still called \"%1\" "
                              "after the name it gives itself. You can undo this.")
                               .arg(kAddedName));
    // Same text as m_ownNames. The tooltip and the rows that renameRows() is given tell the two
    // apart, and only this one goes into the table's context menu.
    m_selectedNames = new QAction(tr("Use the servers' own names"), this);
    m_selectedNames->setToolTip(tr("Renames the selected answering servers after the "
                                   "names they give themselves. You can undo this."));
    // The lambda runs each time the join action wants the selection, so it always reads the
    // current selection, in the table's display order.
    m_join = new JoinAction(
        tr("Join server"), tr("Enter"),
        [this] {
            const QList<int> rows = selectedRows();
            JoinAction::Selection selection;
            for (const int row : rows)
                selection.rows.append(m_model.entryAt(row));
            // The answer this window has for the row, if any: the server is
            // asked again only without one.
            if (!rows.isEmpty())
                selection.status = m_model.statusOf(rows.constFirst());
            return selection;
        },
        this);

    connect(m_copy, &QAction::triggered, this, &StatusCommands::copyAddresses);
    connect(m_copyRows, &QAction::triggered, this, &StatusCommands::copyRows);
    connect(m_removeSilent, &QAction::triggered, this, &StatusCommands::removeSilent);
    connect(m_ownNames, &QAction::triggered, this, &StatusCommands::useOwnNames);
    connect(m_selectedNames, &QAction::triggered, this, &StatusCommands::useOwnNamesForSelected);

    // The table's menu and keys: what acts on the selected rows.
    for (QAction *action : {static_cast<QAction *>(m_join), m_copy, m_copyRows, m_selectedNames}) {
        // With this context, the keys of these actions fire only while the focus is in the table,
        // not in the details pane or the buttons.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        table.addAction(action);
    }
    // ActionsContextMenu builds the right-click menu from the table's actions in the order added
    // above: join, copy, copy rows, own names for the selected rows.
    table.setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Sorting by the proxy row before mapping gives the order on screen. For example, proxy rows 2 and
// 0 that map to source rows 1 and 5 give [5, 1]. QItemSelectionModel::selectedRows() lists only
// rows whose every column is selected.
QList<int> StatusCommands::selectedRows() const {
    QModelIndexList chosen = m_table.selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<int> rows;
    rows.reserve(chosen.size());
    for (const QModelIndex &index : chosen)
        rows.append(m_sorted.mapToSource(index).row());
    return rows;
}

// Reads the list's entries directly, in list order. Every row named kAddedName is taken, answered
// or not; renames() filters them further.
QList<int> StatusCommands::rowsWithTheFindersName() const {
    QList<int> rows;
    const ServerEntries &entries = m_commands.list().entries();
    for (int row = 0; row < entries.size(); ++row) {
        if (entries.at(row).name == kAddedName)
            rows.append(row);
    }
    return rows;
}

// Example: rows [3, 7], where row 3 answered with the name it already has and row 7 answered
// "Arena", give [(7, "Arena")]. A row that is still being checked has no status and is skipped.
QList<std::pair<int, QString>> StatusCommands::renames(const QList<int> &rows) const {
    QList<std::pair<int, QString>> changes;
    for (const int row : rows) {
        const ServerStatus *status = m_model.statusOf(row);
        if (!status || status->state != ServerStatus::State::Answering)
            continue;
        // A reply's texts hold no control character: the name is stored as
        // the edit dialog would store it typed, quotes included (the save
        // deals with quotes as it does for any name). An info string's name
        // is its "hostname".
        const QString &name = status->reply.name;
        // A server that gives no name leaves the row's own.
        if (name.trimmed().isEmpty() || name == m_model.entryAt(row).name)
            continue;
        // The pairs keep the order of `rows`, which for a selection is the display order.
        changes.append({row, name});
    }
    return changes;
}

// Stores the flag and re-evaluates at once, so the actions that change the list grey out before
// another command can start on it.
void StatusCommands::setListBusy(bool busy) {
    m_listBusy = busy;
    update();
}

// Each call walks the rows for renames() twice and once for silentRows(), so its cost grows with
// the list. StatusWindow calls it from a zero-interval timer that folds a burst of changes into
// one call.
void StatusCommands::update() {
    const bool mayChange = !m_listBusy;
    const bool selected = m_table.selectionModel()->hasSelection();
    m_copy->setEnabled(selected);
    m_copyRows->setEnabled(selected);
    // Copying needs only a selection and ignores m_listBusy; removing needs at least one checked
    // row that did not answer.
    m_removeSilent->setEnabled(mayChange && !m_model.silentRows().isEmpty());
    m_ownNames->setEnabled(mayChange && !renames(rowsWithTheFindersName()).isEmpty());
    m_selectedNames->setEnabled(mayChange && !renames(selectedRows()).isEmpty());
    m_join->update();
}

// The busy check is repeated because the public slots can also be called directly, not only
// through an action that update() may have disabled.
void StatusCommands::renameRows(const QList<int> &rows) {
    if (m_listBusy)
        return;
    const QList<std::pair<int, QString>> changes = renames(rows);
    if (changes.isEmpty())
        return;
    // The user has been told why when the snapshot cannot be written; the
    // list then stays as it is.
    m_commands.rename(changes);
}

void StatusCommands::useOwnNames() {
    renameRows(rowsWithTheFindersName());
}

void StatusCommands::useOwnNamesForSelected() {
    renameRows(selectedRows());
}

void StatusCommands::removeSilent() {
    if (m_listBusy)
        return;
    // The count only words the question. The rows actually removed are taken again after the
    // answer.
    const int count = int(m_model.silentRows().size());
    if (count == 0)
        return;
    const StatusTableModel::Counts counts = m_model.counts();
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
        answer = m_dialogs.message(&m_window, UserDialogs::Icon::Warning, tr("Remove servers"),
                                   text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    } else {
        const QString text = count == 1
                                 ? tr("Remove the server that did not answer from the list? "
                                      "You can undo this.")
                                 : tr("Remove the %1 servers that did not answer from the list? "
                                      "You can undo this.")
                                       .arg(count);
        answer = m_dialogs.message(&m_window, UserDialogs::Icon::Question, tr("Remove servers"),
                                   text, QMessageBox::Yes | QMessageBox::No);
    }
    // m_listBusy is read again after the answer, in case it changed while the question was open.
    if (answer != QMessageBox::Yes || m_listBusy)
        return;
    // Taken again: the rows are found by what they are, not where they were
    // when the question was asked.
    const QList<int> silent = m_model.silentRows();
    // By now the silent rows may all be gone, for example removed by another command; remove() is
    // then not called at all.
    if (!silent.isEmpty())
        m_commands.remove(silent);
}

// Addresses come from the list's entries, not from the replies, so rows never checked copy too.
// Lines are joined with one newline between them and none after the last.
void StatusCommands::copyAddresses() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QStringList lines;
    for (const int row : rows)
        lines.append(m_model.addressText(row));
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

// Each line is built from the entry and whatever result the row has at the moment of copying.
void StatusCommands::copyRows() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QStringList lines;
    for (const int row : rows)
        lines.append(m_model.rowText(row));
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}
