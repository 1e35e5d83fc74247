// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// The file permissions of an ordinary player, for a test that runs as root:
// while the guard lives, the calling thread loses root's power to read,
// write and own any file whatever its mode, and to look into another user's
// processes, so that another user's file, one with no read permission, or
// the program another user's process runs, stops this process as it stops a
// player. Outside root it changes nothing, and a test that needs it says so
// with isRoot().
class AsPlainUser {
public:
    AsPlainUser() {
        if (!isRoot() || syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (const int power : kPowers)
            lowered[0].effective &= ~(1u << power);
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~AsPlainUser() {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    AsPlainUser(const AsPlainUser &) = delete;
    AsPlainUser &operator=(const AsPlainUser &) = delete;

    static bool isRoot() { return geteuid() == 0; }

    // For a process that a test running as root starts, called between fork
    // and exec (a QProcess child process modifier): the program it runs has
    // the same powers taken away for good, like a process of the player's
    // own. The player may see which program such a process runs; a process
    // that kept all of root's powers would be hidden from it.
    static void lowerChild() {
        if (!isRoot())
            return;
        for (const int power : kPowers)
            prctl(PR_CAPBSET_DROP, power, 0, 0, 0);
    }

    // The user id of nobody, which owns no file of the test's.
    static constexpr uid_t kOtherUser = 65534;

private:
    static constexpr int kPowers[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER,
                                      CAP_SYS_PTRACE};

    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
#endif
