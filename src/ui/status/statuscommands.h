// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class JoinAction;
class ListCommands;
class QAction;
class QSortFilterProxyModel;
class QTableView;
class QWidget;
class StatusTableModel;
class UserDialogs;

// What the user can do with the servers of the status table: copy them,
// join one, and the changes of the list that the answers allow. Each
// command is one action, enabled by the same rule whether it is reached by
// a button, the table's menu or a key; update() applies the rules.
class StatusCommands : public QObject {
    Q_OBJECT
public:
    // `table` shows `model` through `sorted`; `window` asks the questions.
    StatusCommands(ListCommands &commands, UserDialogs &dialogs, StatusTableModel &model,
                   QSortFilterProxyModel &sorted, QTableView &table, QWidget &window);

    // The selection, the rows, their results or what the list allows
    // changed: the actions' states follow.
    void update();
    // While another command works on the list (the edit dialog, the
    // finder, a file dialog), the commands that change it wait; copying
    // and joining go on.
    void setListBusy(bool busy);

    // Model rows (0-based) in the order the table shows them.
    QList<int> selectedRows() const;

    // Takes the rows whose server did not answer out of the list, in one
    // change that one Undo brings back, once the user said Yes.
    void removeSilent();
    // Gives every answering row that still has the finder's name the name
    // its server gives.
    void useOwnNames();
    // The same for the selected rows, whatever their names.
    void useOwnNamesForSelected();
    // The selected rows' address:port, one a line, to the clipboard.
    void copyAddresses();
    // The selected rows as shown, one a line, the columns separated by tabs.
    void copyRows();

    QAction *copyAction() const { return m_copy; }
    QAction *copyRowsAction() const { return m_copyRows; }
    QAction *removeSilentAction() const { return m_removeSilent; }
    QAction *ownNamesAction() const { return m_ownNames; }
    QAction *selectedNamesAction() const { return m_selectedNames; }
    JoinAction *joinAction() const { return m_join; }

private:
    // The answering rows among `rows` that the server's name would change,
    // with that name.
    QList<std::pair<int, QString>> renames(const QList<int> &rows) const;
    QList<int> rowsWithTheFindersName() const;
    void renameRows(const QList<int> &rows);

    ListCommands &m_commands;
    UserDialogs &m_dialogs;
    StatusTableModel &m_model;
    QSortFilterProxyModel &m_sorted;
    QTableView &m_table;
    QWidget &m_window;
    bool m_listBusy = false;

    QAction *m_copy = nullptr;
    QAction *m_copyRows = nullptr;
    QAction *m_removeSilent = nullptr;
    QAction *m_ownNames = nullptr;
    QAction *m_selectedNames = nullptr;
    JoinAction *m_join = nullptr;
};
