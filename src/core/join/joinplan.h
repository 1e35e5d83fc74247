// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/join/gamestart.h"
#include "core/join/joinaddress.h"
#include "core/join/joinpassword.h"
#include "core/join/modfolder.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// How the game is run: on Windows hl.exe itself; elsewhere the game, a
// Windows program, runs through Wine.
enum class JoinPlatform { Windows, Wine };

inline JoinPlatform thisPlatform() {
#ifdef Q_OS_WIN
    return JoinPlatform::Windows;
#else
    return JoinPlatform::Wine;
#endif
}

// Everything a Join depends on, so that a test can ask for any of them.
struct JoinRequest {
    // HLPath as stored: no trailing separator, the root stored empty
    // elsewhere than on Windows.
    QString gameFolder;
    JoinAddress server;
    // The JoinCommand setting; empty gives the game's own command line.
    QStringList joinCommand;
    JoinPlatform platform = thisPlatform();
    // Passed on to the game, with WINEPREFIX set where the folder says; its
    // PATH is where `wine` and a join command's program are looked for.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The server's mod, when it is installed: `-game <folder>`.
    ModFolder mod;
    // The server's password, when it has one: `+password <text>`.
    std::optional<JoinPassword> password;
};

// The values a JoinCommand's placeholders stand for.
struct JoinPlaceholders {
    QString address;
    QString port;
    QString folder;
    // The installed mod's folder, or empty.
    QString game;
    // The password, or empty.
    QString password;
};

// The program, arguments, folder and environment that join a server, or
// what stands in the way.
//
// The game's own command line is
// `hl.exe -console [-game <mod>] [+password <text>] +connect a.b.c.d:port`
// in the game folder, through `wine` on every system but Windows: -game
// when the server runs a mod that is installed, +password when the server
// has one. A JoinCommand replaces the whole command line on every system:
// its first word is the program, and {address}, {port}, {folder}, {game}
// and {password} are replaced wherever they appear inside any word, in one
// pass, so that a folder whose name holds a placeholder is not replaced
// again. {game} and {password} come out empty when the server needs
// neither; a word that held a placeholder and came out empty is left out,
// and so is the word just before it when that word starts with '-' or '+'
// and held no placeholder: "-game, {game}" and "+password, {password}" give
// both words or neither. A word written empty stays an empty argument. No
// word is split, joined or read in any other way. Every program runs in the
// game folder.
//
// Outside Windows, WINEPREFIX is set to the nearest folder above the game
// folder that holds drive_c: a game in a Wine prefix runs in that prefix,
// whatever prefix the environment named. With no such folder, the
// environment's own WINEPREFIX (the user's choice of default prefix) is left
// as it is. A join command gets the same environment, so that a command of
// one's own that still goes through Wine runs in the game's prefix; one that
// wants another prefix says so itself (`env WINEPREFIX=... wine ...`).
class JoinPlan {
public:
    enum class Problem {
        None,
        // The game folder is not a folder: missing() holds it.
        NoGameFolder,
        // No hl.exe in the game folder: missing() holds its path.
        NoGame,
        // `wine` is not on the PATH.
        NoWine,
        // The join command's first word is empty.
        EmptyCommand,
        // The join command's program is not on the PATH: missing() holds its
        // name.
        NoCommandProgram,
    };

    static JoinPlan make(const JoinRequest &request);

    Problem problem() const { return m_problem; }
    QString missing() const { return m_missing; }
    // Meaningful when problem() is None.
    const GameStart &start() const { return m_start; }
    bool usesJoinCommand() const { return m_usesJoinCommand; }

    // The nearest folder above `gameFolder` that holds drive_c, or empty. The
    // path as given is walked first, then the one its links lead to.
    static QString winePrefixFor(const QString &gameFolder);

    // `command` with the placeholders replaced inside every word, and the
    // words they left empty taken out, as the class says.
    static QStringList filledIn(const QStringList &command, const JoinPlaceholders &values);

    // `name` as a path: a name with a folder in it as it stands (relative to
    // `folder`), a bare name looked for on the environment's PATH alone.
    // Empty when it is not found.
    static QString findProgram(const QString &name, const QProcessEnvironment &environment,
                               const QString &folder);

private:
    Problem m_problem = Problem::None;
    QString m_missing;
    GameStart m_start;
    bool m_usesJoinCommand = false;
};
