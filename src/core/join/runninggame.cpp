// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/join/runninggame.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/epoll.h>
#include <sys/syscall.h>
#endif
#endif

#ifndef Q_OS_WIN
namespace {

// A process ended but not yet reaped still answers here; the game started
// detached is reaped by the system soon after it ends.
bool idAnswers(qint64 pid) {
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace
#endif

RunningGame::~RunningGame() {
    forget();
}

void RunningGame::follow(qint64 pid) {
    forget();
    if (pid <= 0)
        return;
    m_pid = pid;
#ifdef Q_OS_WIN
    m_handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
#elif defined(Q_OS_LINUX) && defined(SYS_pidfd_open)
    // A pidfd turns readable once the process has ended, whether or not
    // anyone has reaped it yet; an epoll set tells that without waiting.
    // Without either (a kernel before 5.3) the id is asked alone.
    m_pidfd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (m_pidfd >= 0) {
        m_ended = epoll_create1(EPOLL_CLOEXEC);
        epoll_event watch{};
        watch.events = EPOLLIN;
        if (m_ended >= 0 && epoll_ctl(m_ended, EPOLL_CTL_ADD, m_pidfd, &watch) != 0) {
            close(m_ended);
            m_ended = -1;
        }
    }
#endif
}

bool RunningGame::isRunning() {
    if (m_pid <= 0)
        return false;
    bool running = false;
#ifdef Q_OS_WIN
    running = m_handle && WaitForSingleObject(m_handle, 0) == WAIT_TIMEOUT;
#elif defined(Q_OS_LINUX)
    if (m_ended >= 0) {
        epoll_event event{};
        int ready = 0;
        do {
            ready = epoll_wait(m_ended, &event, 1, 0);
        } while (ready < 0 && errno == EINTR);
        running = ready == 0;
    } else {
        running = idAnswers(m_pid);
    }
#else
    running = idAnswers(m_pid);
#endif
    if (!running)
        forget();
    return running;
}

void RunningGame::forget() {
#ifdef Q_OS_WIN
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
#else
    for (int *fd : {&m_ended, &m_pidfd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
#endif
    m_pid = 0;
}
