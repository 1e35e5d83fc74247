// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The game this program started last, followed by the process id its start
// gave, until it ends. The program does not wait for the game and never
// ends it; it only asks the system whether the process is still there, so
// that a second Join does not start a second game and a close can warn that
// the game will write favsvrs.dat when it exits.
//
// The process is held from the start on (a pidfd on Linux, a handle on
// Windows), so that an id the system has given to another process since is
// never taken for the game. Where the system offers no such hold, the id
// alone is asked.
class RunningGame {
public:
    RunningGame() = default;
    ~RunningGame();
    RunningGame(const RunningGame &) = delete;
    RunningGame &operator=(const RunningGame &) = delete;

    // Follows the process `pid`, just started; a game followed before is
    // let go.
    void follow(qint64 pid);
    // Whether the game is still starting or running. Once it has ended it
    // is let go.
    bool isRunning();
    void forget();

private:
    qint64 m_pid = 0;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_pidfd = -1;
    // An epoll set over m_pidfd.
    int m_ended = -1;
#endif
};
