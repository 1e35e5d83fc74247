// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/join/joiner.h"

#include "core/favfile/gamepaths.h"
#include "core/join/joinplan.h"
#include "core/join/joinreview.h"
#include "core/settings/settings.h"
#include "core/settings/settingsstore.h"
#include "core/status/statusreply.h"
#include "net/status/serverstatus.h"
#include "net/status/statusclient.h"
#include "ui/common/userdialogs.h"
#include "ui/favfile/favouritessaver.h"
#include "ui/join/joinserver.h"

#include <QDir>
#include <QScopedValueRollback>

namespace {

// How often a game the player waits for is asked after: the player is told
// within this long that it has ended.
constexpr int kWaitPollMs = 500;

using JoinServer::shownText;

// The server's own name, or its address when it gives none.
QString nameOf(const StatusReply &reply, const JoinAddress &server) {
    // A name of only spaces counts as none. A name that is not blank is returned untrimmed.
    return reply.name.trimmed().isEmpty() ? server.text() : reply.name;
}

} // namespace

Joiner::Joiner(Globaliserer &globals, ListCommands &commands, UserDialogs &dialogs, QObject *parent)
    : QObject(parent), m_globals(globals), m_commands(commands), m_dialogs(dialogs) {
    // Only the interval is set here; mayClose starts the timer when the player chooses Wait.
    m_waitTimer.setInterval(kWaitPollMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &Joiner::checkWaitedGame);
}

Joiner::~Joiner() = default;

// Any open question is stopped before the old client is deleted. The new client is reparented to
// this Joiner, which then owns it, and must not be null.
void Joiner::setClient(StatusClient *client) {
    stopAsking();
    delete m_client;
    m_client = client;
    m_client->setParent(this);
    connect(m_client, &StatusClient::batchReady, this, &Joiner::answerCame);
    connect(m_client, &StatusClient::failed, this, &Joiner::askingFailed);
}

StatusClient &Joiner::client() {
    // The client is made on first use, so a client handed in earlier through setClient is kept.
    if (!m_client)
        setClient(new StatusClient(this));
    return *m_client;
}

void Joiner::join(const ServerEntry &row, const ServerStatus *known, QWidget *window) {
    // A key held down or a second click while this Join's questions are
    // open is the same gesture.
    if (m_answering)
        return;
    // An address and port that do not parse end the Join without a message.
    const std::optional<JoinAddress> server = JoinAddress::parse(row.address, row.port);
    if (!server)
        return;
    // A repeated Join of the server already being asked is ignored. A Join of a different server
    // falls through, and askServer replaces the question.
    if (m_asking && m_asking->server == *server)
        return;
    if (tellIfRunning(window))
        return;
    // A known answer is used without asking again. Any question still open for another server is
    // dropped first.
    if (known && known->state == ServerStatus::State::Answering) {
        stopAsking();
        joinAnswering(*server, known->reply, window);
        return;
    }
    askServer(*server, row, window);
}

void Joiner::askServer(const JoinAddress &server, const ServerEntry &row, QWidget *window) {
    // A Join of another server replaces the one asked before: the player
    // changed their mind.
    StatusClient &asker = client();
    asker.stop();
    m_asking = Asking{server, window};
    // A single target with id 0; answerCame reads only the first status of a batch.
    asker.start({StatusTarget{0, row.address, row.port}});
    tellProgress();
}

void Joiner::tellProgress() {
    if (m_asking)
        emit progressChanged(tr("Asking %1 …").arg(m_asking->server.text()));
    else if (isWaitingForGame())
        emit progressChanged(tr("Waiting for Half-Life to end …"));
    else
        emit progressChanged(QString());
}

std::optional<Joiner::Asking> Joiner::endAsking() {
    // m_asking is cleared before the client is stopped, and the old value is handed back so the
    // answer handlers keep the server and window. Progress is told only when something was being
    // asked.
    std::optional<Asking> asked = std::exchange(m_asking, std::nullopt);
    if (m_client)
        m_client->stop();
    if (asked)
        tellProgress();
    return asked;
}

void Joiner::stopAsking() {
    endAsking();
}

void Joiner::answerCame(const StatusBatch &batch) {
    // Empty batches and answers arriving with nothing asked, for example after a stop, are
    // dropped.
    if (batch.statuses.isEmpty() || !m_asking)
        return;
    const ServerStatus status = batch.statuses.constFirst();
    const std::optional<Asking> asked = endAsking();
    switch (status.state) {
    case ServerStatus::State::Answering:
        joinAnswering(asked->server, status.reply, asked->window);
        return;
    case ServerStatus::State::BadReply:
        joinSilent(asked->server,
                   tr("%1 sent a reply that The Tallowmere does not understand. Start the game "
                      "and connect all the same?")
                       .arg(asked->server.text()),
                   asked->window);
        return;
    case ServerStatus::State::NoAnswer:
    // A bad address is treated like silence: the player may still start the game.
    case ServerStatus::State::BadAddress:
        joinSilent(asked->server,
                   tr("%1 did not answer. Start the game and connect all the same?")
                       .arg(asked->server.text()),
                   asked->window);
        return;
    }
}

void Joiner::askingFailed(const QString &message) {
    // A failure with nothing asked, such as one after stopAsking, shows no dialog.
    const std::optional<Asking> asked = endAsking();
    if (!asked)
        return;
    joinSilent(asked->server,
               tr("%1 could not be asked (%2). Start the game and connect all the same?")
                   .arg(asked->server.text(), message),
               asked->window);
}

bool Joiner::isGameRunning() {
    return m_game.isRunning();
}

bool Joiner::tellIfRunning(QWidget *window) {
    if (!isGameRunning())
        return false;
    m_dialogs.message(window, UserDialogs::Icon::Information, tr("Join server"),
                      tr("Half-Life, started from The Tallowmere, is still running."),
                      QMessageBox::Ok);
    return true;
}

QMessageBox::StandardButton Joiner::ask(QWidget *window, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        const UserDialogs::Captions &captions) {
    return m_dialogs.message(window, UserDialogs::Icon::Warning, tr("Join server"), text, buttons,
                             defaultButton, captions);
}

void Joiner::joinSilent(const JoinAddress &server, const QString &question, QWidget *window) {
    // m_answering stays true while the modal questions are open, which makes join() ignore
    // repeats; the rollback resets it on every return path.
    QScopedValueRollback answering(m_answering, true);
    // Without an answer nothing is known of the server's mod: the game is
    // started as it is, and switches to the mod itself where it can.
    if (ask(window, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    start(server, ModFolder(), std::nullopt, window);
}

void Joiner::joinAnswering(const JoinAddress &server, const StatusReply &reply, QWidget *window) {
    QScopedValueRollback answering(m_answering, true);
    // The game folder is read from the settings on each Join, so a changed setting applies at
    // once.
    const QString gameFolder = SettingsStore().read(Setting::HLPath);
    const JoinReview review = JoinReview::of(reply, gameFolder);
    const UserDialogs::Captions joinAnyway = {{kJoinAnyway, tr("&Join anyway")}};
    if (review.steamOnly()) {
        if (ask(window, JoinServer::steamWarning(nameOf(reply, server), review.protocol),
                kJoinAnyway | QMessageBox::Cancel, QMessageBox::Cancel, joinAnyway) != kJoinAnyway)
            return;
    }
    ModFolder mod = review.mod;
    // For a mod that is missing or not a valid name, the player may join anyway. The game then
    // starts with an empty ModFolder, as in joinSilent.
    if (mod.verdict() == ModFolder::Verdict::NotInstalled ||
        mod.verdict() == ModFolder::Verdict::NotAName) {
        // When the reply gives no game description, the folder name stands in for it.
        const QString description = reply.game.trimmed().isEmpty() ? mod.name() : reply.game;
        const QString text =
            tr("This server runs %1 (folder %2), which is not installed in %3.")
                .arg(shownText(description), shownText(mod.name()),
                     QDir::toNativeSeparators(GamePaths::dialogFolder(gameFolder)));
        if (ask(window, text, kJoinAnyway | QMessageBox::Cancel, QMessageBox::Cancel, joinAnyway) !=
            kJoinAnyway)
            return;
        mod = ModFolder();
    }
    std::optional<JoinPassword> password;
    if (review.password) {
        const std::optional<QString> typed = m_dialogs.askPassword(
            window, tr("Join server"),
            tr("%1 (%2) asks for a password. It is passed to the game and kept nowhere.")
                .arg(shownText(nameOf(reply, server)), server.text()),
            [](const QString &text) { return JoinServer::passwordRefusal(text); });
        // Cancelling the dialog, or typing a password JoinPassword::check refuses, ends the Join
        // without starting the game.
        if (!typed)
            return;
        password = JoinPassword::check(*typed);
        if (!password)
            return;
    }
    start(server, mod, password, window);
}

void Joiner::start(const JoinAddress &server, const ModFolder &mod,
                   const std::optional<JoinPassword> &password, QWidget *window) {
    // A game started from the other window while this Join waited for its
    // server.
    if (tellIfRunning(window))
        return;
    const SettingsStore settings;
    JoinRequest request;
    request.gameFolder = settings.read(Setting::HLPath);
    request.server = server;
    request.joinCommand = settings.read(Setting::JoinCommand);
    request.mod = mod;
    request.password = password;
    const JoinPlan plan = JoinPlan::make(request);
    // Any planning problem is shown, and nothing is saved or started.
    if (plan.problem() != JoinPlan::Problem::None) {
        warn(m_dialogs, window, JoinServer::problemText(plan));
        return;
    }
    // The game reads favsvrs.dat as it starts: the list goes into it first.
    if (!saveBeforeTheGame(m_globals, m_commands, m_dialogs, window))
        return;
    QString why;
    qint64 pid = 0;
    // Starting happens only after the save succeeded. The pid is followed so isGameRunning can
    // tell when this game ends.
    if (!plan.start().startDetached(&why, &pid)) {
        warn(m_dialogs, window, JoinServer::startFailure(plan, why));
        return;
    }
    m_game.follow(pid);
    emit gameStarted();
}

bool Joiner::mayClose(QWidget *window) {
    if (!isGameRunning())
        return true;
    const QMessageBox::StandardButton answer = m_dialogs.message(
        window, UserDialogs::Icon::Warning, tr("Join server"),
        tr("Half-Life, started from The Tallowmere, is still running. When it exits it writes "
           "favsvrs.dat, over what you save now."),
        kWait | kCloseAnyway | QMessageBox::Cancel, kWait,
        {{kWait, tr("&Wait")}, {kCloseAnyway, tr("Close &anyway")}});
    // Close anyway lets the window close. Wait starts polling and keeps it open, and Cancel only
    // keeps it open.
    if (answer == kCloseAnyway)
        return true;
    if (answer == kWait) {
        m_waitWindow = window;
        m_waitTimer.start();
        tellProgress();
    }
    return false;
}

void Joiner::checkWaitedGame() {
    // The timer keeps polling every kWaitPollMs until the followed game has ended. It then stops,
    // the progress line is refreshed, and the waiting window is told once.
    if (isGameRunning())
        return;
    m_waitTimer.stop();
    tellProgress();
    m_dialogs.message(m_waitWindow, UserDialogs::Icon::Information, tr("Join server"),
                      tr("Half-Life, started from The Tallowmere, has ended. You can close The "
                         "Tallowmere now."),
                      QMessageBox::Ok);
}
