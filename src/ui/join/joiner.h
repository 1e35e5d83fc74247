// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/join/joinaddress.h"
#include "core/join/joinpassword.h"
#include "core/join/modfolder.h"
#include "core/join/runninggame.h"
#include "core/serverlist/serverentry.h"
#include "ui/common/userdialogs.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class ListCommands;
class QWidget;
class StatusClient;
struct Globaliserer;
struct ServerStatus;
struct StatusBatch;
struct StatusReply;

// Join, from the gesture to the game: one for the whole program, which the
// main list and the status window both hand their Joins to, so that one
// gesture starts one game wherever it came from.
//
// A Join needs the server's own reply to the status query: its mod, its
// password and its protocol decide the command line and what the player is
// asked first. The status window hands over the reply it has; otherwise
// (the main list, or a row the window has no answer for) the server is asked
// once, with the status check's own queries, tries and timeouts, while the
// list stays usable and progressChanged() says so. Then, in this order:
// - protocol 47 or 48 (the Steam version's): a warning, Join anyway or
//   Cancel;
// - a mod that is not installed, or whose folder is no plain name: a
//   warning, Join anyway (without -game) or Cancel;
// - a password: the password dialog;
// - an offer to save the list to favsvrs.dat, which the game reads as it
//   starts and writes back as it exits;
// - the start.
// A server that does not answer is joined only if the player says so, and
// then without -game.
//
// The game started last is followed until it ends: while it runs a second
// Join starts nothing and says why, and closing the program asks first.
class Joiner : public QObject {
    Q_OBJECT
public:
    // The answers of the question asked when the program closes while the
    // game runs.
    static constexpr QMessageBox::StandardButton kWait = QMessageBox::Yes;
    static constexpr QMessageBox::StandardButton kCloseAnyway = QMessageBox::No;
    // "Join anyway", on warnings whose way out is Cancel.
    static constexpr QMessageBox::StandardButton kJoinAnyway = QMessageBox::Yes;

    Joiner(Globaliserer &globals, ListCommands &commands, UserDialogs &dialogs,
           QObject *parent = nullptr);
    ~Joiner() override;

    // The client that asks a server before a Join; the Joiner takes it for
    // its own. Tests give one with a clock of their own; by default it is
    // made on the real time.
    void setClient(StatusClient *client);
    StatusClient &client();

    // Joins `row`'s server, with `known` the result a status check has for
    // it (null when none has); messages and questions go over `window`.
    // Returns at once when the server must be asked first.
    void join(const ServerEntry &row, const ServerStatus *known, QWidget *window);

    bool isAsking() const { return m_asking.has_value(); }
    // Ends the question to the server; nothing starts from it.
    void stopAsking();

    // A game started from here is still starting or running.
    bool isGameRunning();
    // Before the program closes: while the game runs, asks whether to wait
    // for it, close all the same, or stay. True when the close may go on.
    bool mayClose(QWidget *window);
    // The player chose to wait; the program says when the game has ended.
    bool isWaitingForGame() const { return m_waitTimer.isActive(); }

signals:
    // What Join is doing that the player waits for, in a short line
    // ("Asking 192.0.2.10:27015 …"); empty once there is nothing.
    void progressChanged(const QString &text);
    void gameStarted();

private:
    struct Asking {
        JoinAddress server;
        QPointer<QWidget> window;
    };

    void askServer(const JoinAddress &server, const ServerEntry &row, QWidget *window);
    void answerCame(const StatusBatch &batch);
    void askingFailed(const QString &message);
    // The question to the server is over.
    std::optional<Asking> endAsking();
    // Says so, and returns true, when a game started from here runs.
    bool tellIfRunning(QWidget *window);
    // The server answered: the player's questions, then the start.
    void joinAnswering(const JoinAddress &server, const StatusReply &reply, QWidget *window);
    // No usable answer: `question` says what came instead, and asks whether
    // to start all the same.
    void joinSilent(const JoinAddress &server, const QString &question, QWidget *window);
    void start(const JoinAddress &server, const ModFolder &mod,
               const std::optional<JoinPassword> &password, QWidget *window);
    QMessageBox::StandardButton ask(QWidget *window, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    const UserDialogs::Captions &captions = {});
    void checkWaitedGame();
    // progressChanged() with what is going on now.
    void tellProgress();

    Globaliserer &m_globals;
    ListCommands &m_commands;
    UserDialogs &m_dialogs;
    StatusClient *m_client = nullptr;
    std::optional<Asking> m_asking;
    // A Join's questions are open: a second gesture is the same Join.
    bool m_answering = false;
    RunningGame m_game;
    QTimer m_waitTimer;
    QPointer<QWidget> m_waitWindow;
};
