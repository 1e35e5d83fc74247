// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "net/masters/masterlist.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class DetailsClient;
class DetailsPane;
class FoundServersFilter;
class FoundServersModel;
class JoinAction;
class ListCommands;
class MasterClient;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StatusClient;
class StatusResults;
class UserDialogs;
struct ServerEntry;
struct ServerStatus;
struct StatusBatch;

// "Find servers": asks the master servers that the game itself names (its
// woncomm.lst, or the Masters setting) for their lists of servers, checks
// every server they list as the status window does, and adds the ones the
// user chooses to the favourites. A window of its own, owned by the main
// window.
//
// Nothing is sent until Find is pressed, and Stop or closing the window
// ends every question at once: the look-ups of the masters' names, the
// masters' lists, the check and the details.
class FindWindow : public QWidget {
    Q_OBJECT
public:
    // `gameFolder` names the masters and the mods; `masters` is the Masters
    // setting, which replaces the game's list when it holds any. The window
    // takes the clients for its own, or makes them on the real time.
    FindWindow(ListCommands &commands, UserDialogs &dialogs, const QString &gameFolder,
               const QStringList &masters, QWidget *listOwner = nullptr,
               MasterClient *masterClient = nullptr, StatusClient *statusClient = nullptr,
               DetailsClient *details = nullptr);
    ~FindWindow() override;

    // Asks the masters, then checks what they list.
    void find();
    // Ends everything at once; what was found stays.
    void stop();
    bool isRunning() const;
    // While another command works on the list, adding waits.
    void setListBusy(bool busy);
    // Adds the selected servers that are not listed yet, as one change.
    void addSelected();
    // The line beside Join that says what a Join waits for.
    void setJoinProgress(const QString &text);

    const MasterList &masterList() const { return m_masterList; }
    FoundServersModel *model() const { return m_model; }
    FoundServersFilter *filter() const { return m_filter; }
    QTableView *table() const { return m_table; }
    QComboBox *folderBox() const { return m_folder; }
    QLineEdit *filterLine() const { return m_filterText; }
    QCheckBox *notEmptyBox() const { return m_notEmpty; }
    QCheckBox *notFullBox() const { return m_notFull; }
    QCheckBox *hideSteamBox() const { return m_hideSteam; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *addButton() const { return m_add; }
    JoinAction *joinAction() const { return m_join; }
    QLabel *mastersLabel() const { return m_mastersLine; }
    QLabel *countLabel() const { return m_count; }
    QLabel *problemsLabel() const { return m_problems; }
    DetailsPane *detailsPane() const { return m_details; }
    MasterClient &masterClient() const { return *m_masterClient; }
    StatusClient &statusClient() const { return *m_statusClient; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Phase { Idle, Resolving, AskingMasters, Checking };
    struct Master {
        MasterAddress address;
        // Resolved, or why not.
        quint32 ipv4 = 0;
        bool resolved = false;
        int lookupId = -1;
        QString problem;
    };

    void createControls();
    void wire();
    void readMasters(const QString &gameFolder, const QStringList &setting);
    QStringList modFolders(const QString &gameFolder) const;
    void resolved(int index, const QList<quint32> &ipv4s, const QString &why);
    void askMasters();
    void mastersFound(bool finished);
    void startCheck();
    void checkBatch(const StatusBatch &batch);
    void finishRun();
    void failed(const QString &message);
    QList<int> selectedRows() const;
    void updateCommands();
    void updateDetails();
    void showCount();
    static QString foundText(int found);
    void showProblems();
    QString masterName(const Master &master) const;

    ListCommands &m_commands;
    UserDialogs &m_dialogs;
    MasterList m_masterList;
    QList<Master> m_masters;
    Phase m_phase = Phase::Idle;
    bool m_listBusy = false;
    bool m_stopped = false;
    int m_round = 0;
    QString m_failure;

    MasterClient *m_masterClient = nullptr;
    StatusClient *m_statusClient = nullptr;
    StatusResults *m_results = nullptr;
    FoundServersModel *m_model = nullptr;
    FoundServersFilter *m_filter = nullptr;

    QLabel *m_mastersLine = nullptr;
    QComboBox *m_folder = nullptr;
    QPushButton *m_find = nullptr;
    QPushButton *m_stop = nullptr;
    QLineEdit *m_filterText = nullptr;
    QCheckBox *m_notEmpty = nullptr;
    QCheckBox *m_notFull = nullptr;
    QCheckBox *m_hideSteam = nullptr;
    QTableView *m_table = nullptr;
    DetailsPane *m_details = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_problems = nullptr;
    QLabel *m_joinProgress = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_joinButton = nullptr;
    QAction *m_addAction = nullptr;
    QAction *m_copy = nullptr;
    JoinAction *m_join = nullptr;
    QTimer m_updateTimer;
};
