// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class DetailsClient;
class DetailsPane;
class JoinAction;
class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class ListCommands;
class ServerSortModel;
class StatusClient;
class StatusCommands;
class StatusResults;
class StatusTableModel;
struct StatusBatch;
class UserDialogs;
struct ServerEntry;
struct ServerStatus;

// "Server status": every row of the list with what its server says of
// itself, and the commands that act on the answers. A window of its own,
// owned by the main window; the commands that change the list wait while
// the list is busy (see setListBusy()).
//
// Below the table, a pane shows the players and rules of the one selected
// row, asked for when that row's server answered the check (and again after
// each check, or on F5 in the pane), never for several rows, never while
// the window is closed.
//
// Nothing is sent until check() is called or a row is selected, and only to
// the rows' own addresses.
class StatusWindow : public QWidget {
    Q_OBJECT
public:
    // `listOwner` is the window that shows the list: this window is owned
    // by it and placed beside it. The window takes `client` and `details`
    // for its own, or makes them on the real time without them.
    StatusWindow(ListCommands &commands, UserDialogs &dialogs, QWidget *listOwner = nullptr,
                 StatusClient *client = nullptr, DetailsClient *details = nullptr);
    ~StatusWindow() override;

    // Shows the window in front and starts a check, unless one is running.
    void showAndCheck();
    // Checks every row again; a check still running ends first.
    void check();
    // Ends the check; the rows not yet decided are not checked.
    void stop();
    bool isChecking() const;
    // While another command works on the list (the edit dialog, the finder,
    // a file dialog), the commands that change it wait; checking and
    // copying go on.
    void setListBusy(bool busy);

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
    // Asks for a Join of the selected row's server (joinRequested()), when
    // exactly one row is selected and it can be joined.
    void joinSelected();
    // The line beside Join that says what a Join waits for; empty hides it.
    void setJoinProgress(const QString &text);

    StatusClient &client() const { return *m_client; }
    StatusTableModel *model() const { return m_model; }
    ServerSortModel *sorted() const { return m_sorted; }
    StatusResults *results() const { return m_results; }
    StatusCommands *commands() const { return m_statusCommands; }
    QTableView *table() const { return m_table; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *checkButton() const { return m_checkAgain; }
    QPushButton *removeButton() const { return m_removeSilent; }
    QPushButton *ownNamesButton() const { return m_ownNames; }
    QPushButton *selectedNamesButton() const { return m_selectedNames; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *joinButton() const { return m_join; }
    JoinAction *joinAction() const;
    QLabel *joinProgress() const { return m_joinProgress; }
    DetailsPane *detailsPane() const { return m_details; }
    QSplitter *splitter() const { return m_splitter; }

signals:
    // Join `row`'s server; `status` is what the last check found of it, or
    // null. Both hold only for the call.
    void joinRequested(const ServerEntry &row, const ServerStatus *status);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void wire();
    void placeFirstTime();
    void batchCame(const StatusBatch &batch);
    void finished();
    void failed(const QString &message);
    // The count line and the progress bar, from the rows as they are now.
    void showCount();
    void updateCommands();
    // The pane follows the selection and the selected row's result.
    void updateDetails();

    ListCommands &m_commands;
    UserDialogs &m_dialogs;
    QPointer<QWidget> m_listOwner;

    StatusClient *m_client = nullptr;
    StatusResults *m_results = nullptr;
    StatusTableModel *m_model = nullptr;
    ServerSortModel *m_sorted = nullptr;
    StatusCommands *m_statusCommands = nullptr;

    QTableView *m_table = nullptr;
    QSplitter *m_splitter = nullptr;
    DetailsPane *m_details = nullptr;
    // Counts the checks, so that the pane asks a server again after each.
    int m_round = 0;
    QProgressBar *m_progress = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_removeSilent = nullptr;
    QPushButton *m_ownNames = nullptr;
    QPushButton *m_selectedNames = nullptr;
    QPushButton *m_join = nullptr;
    QLabel *m_joinProgress = nullptr;

    // A burst of changes of the rows, the results or the selection is
    // followed once, when it is over.
    QTimer m_commandsTimer;
    QTimer m_detailsTimer;
    enum class Outcome { None, Running, Finished, Stopped, Failed } m_outcome = Outcome::None;
    QString m_failure;
    bool m_placed = false;
    int m_tableWidth = 0;
};
