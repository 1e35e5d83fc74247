// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/serverlist/serverentry.h"
#include "ui/app/layoutrules.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;
class ServerListModel;
class UndoBuffer;
class Finder;
class FindWindow;
class JoinAction;
class EditDialog;
class ListCommands;
class ListFileCommands;
class Joiner;
class Preferizer;
class StatusWindow;
class UserDialogs;
struct Globaliserer;

// The main window: the server list, the paste box, the three buttons and the
// menus. It turns each event into one call on the part of the program that
// owns the behaviour.
class QUELLAN : public QMainWindow {
    Q_OBJECT
public:
    QUELLAN(Globaliserer &globals, UserDialogs &dialogs, QWidget *parent = nullptr);
    ~QUELLAN() override;

    // Start-up: tells a first run from a normal start, loads the favourites
    // and restores the window's state and size.
    void load();

    // Ends the program at once, without any window's closing logic. The
    // application replaces this in tests.
    void setEndProgram(std::function<void()> endProgram);
    void endProgram();

    // The window's outer size in twips, as the layout and the settings mean it.
    int outerHeight() const;
    int outerWidth() const;

    // The rows selected in the list, and the first of them (-1 for none).
    int selectedCount() const;
    int selectedRow() const;

    void showPreferences();
    // Closes the window because Preferences changed the game folder: the
    // list is saved where it was loaded from, and the question about it has
    // no Cancel. Returns whether the window closed, as close() does.
    bool closeForNewFolder();
    bool isClosingForNewFolder() const { return m_closingForNewFolder; }
    // Opens "Server status" (or brings it to the front) and checks the list.
    void showServerStatus();
    // "Find servers": the masters the game names, asked on the user's word.
    void showFindServers();

    Globaliserer &globals() { return m_globals; }
    UserDialogs &dialogs() { return m_dialogs; }
    ServerListModel *model() const { return m_model; }
    UndoBuffer *undoBuffer() const { return m_undo; }
    ListCommands &commands() const { return *m_commands; }
    Finder *finder() const { return m_finder; }
    QTreeView *favs() const { return m_favs; }
    QPlainTextEdit *tbox() const { return m_tbox; }
    QAction *undoafier() const { return m_undoafier; }
    QAction *redoafier() const { return m_redoafier; }
    QAction *importer() const { return m_importer; }
    QAction *exporter() const { return m_exporter; }
    Preferizer *preferizer() const;
    EditDialog *addserver() const;
    QAction *checkStatusAction() const { return m_checkStatus; }
    JoinAction *joinAction() const { return m_joinServer; }
    Joiner &joiner() const { return *m_joiner; }
    // The line at the right of the menu bar that says what a Join waits for.
    QLabel *joinProgress() const { return m_joinProgress; }
    // The list's right-click menu.
    QMenu *listMenu() const { return m_listMenu; }
    StatusWindow *statusWindow() const;
    FindWindow *findWindow() const;

    // True while a command that changes the list runs beside this window:
    // the finder, the edit dialog, or an import or export. Only what could
    // change the list is disabled then; the windows this one owns stay
    // usable.
    bool isBusy() const { return m_busy; }

    // Opens the edit dialog for the selected row, when exactly one is.
    void editSelected();
    // Removes the selected rows (undoable).
    void removeSelected();
    // Clears the list after a warning (undoable).
    void clearList();
    // Joins the selected row's server, when exactly one row is selected
    // and it can be joined.
    void joinSelected();

signals:
    void busyChanged(bool busy);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createMenus();
    // Connects the commands' signals to the window, all in one place.
    void wire();
    // The same for the dialogs made when they are opened.
    void wire(Preferizer *preferizer);
    void wire(EditDialog *addserver);
    // Enters or leaves the busy state (see isBusy()).
    void setBusy(bool busy);
    // Undo and Redo follow the undo buffer, and are off while busy.
    void updateUndoActions();
    void showAbout();
    void setOuterHeight(int twips);
    void setOuterWidth(int twips);
    void runFinder();
    void finderStarted();
    void finderFinished(bool closing);
    void selectRow(int row);
    ServerEntries selectedEntries() const;
    // Join follows the selection and the rows: available, or why not.
    // The line at the right of the menu bar: `text`, or none when empty.
    void showJoinProgress(const QString &text);
    void editDialogClosed();
    void arrange();
    void place(QWidget *widget, const LayoutRules::Rect &rect);
    void applyArrangement(const LayoutRules::Arrangement &arrangement);
    LayoutRules::WindowShow windowShow() const;
    int menuBarHeight() const;

    Globaliserer &m_globals;
    UserDialogs &m_dialogs;
    std::function<void()> m_endProgram;

    ServerListModel *m_model = nullptr;
    UndoBuffer *m_undo = nullptr;
    std::unique_ptr<ListCommands> m_commands;
    Finder *m_finder = nullptr;
    ListFileCommands *m_listFiles = nullptr;
    Joiner *m_joiner = nullptr;

    QWidget *m_client = nullptr;
    QTreeView *m_favs = nullptr;
    QPlainTextEdit *m_tbox = nullptr;
    QPushButton *m_finderer = nullptr;
    QPushButton *m_clearificater = nullptr;
    QPushButton *m_remover = nullptr;

    QMenu *m_filerer = nullptr;
    QAction *m_prefs = nullptr;
    QAction *m_importer = nullptr;
    QAction *m_exporter = nullptr;
    QAction *m_exitit = nullptr;
    QMenu *m_editinger = nullptr;
    QAction *m_undoafier = nullptr;
    QAction *m_redoafier = nullptr;
    QMenu *m_serverser = nullptr;
    QAction *m_checkStatus = nullptr;
    QAction *m_findServers = nullptr;
    JoinAction *m_joinServer = nullptr;
    QMenu *m_listMenu = nullptr;
    QMenu *m_helperer = nullptr;
    QAction *m_about = nullptr;
    QLabel *m_joinProgress = nullptr;

    QPointer<Preferizer> m_preferizer;
    QPointer<EditDialog> m_addserver;
    QPointer<StatusWindow> m_statusWindow;
    QPointer<FindWindow> m_findWindow;
    QPointer<QWidget> m_focusBeforeRun;
    bool m_arranging = false;
    bool m_busy = false;
    bool m_closingForNewFolder = false;
};
