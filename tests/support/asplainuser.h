// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// The file permissions of an ordinary player, for a test that runs as root:
// while the guard lives, the calling thread loses root's power to read,
// write and own any file whatever its mode, so that another user's file, or
// one with no read permission, stops this process as it stops a player.
// Outside root it changes nothing, and a test that needs it says so with
// isRoot().
class AsPlainUser {
public:
    AsPlainUser() {
        if (!isRoot() || syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~AsPlainUser() {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    AsPlainUser(const AsPlainUser &) = delete;
    AsPlainUser &operator=(const AsPlainUser &) = delete;

    static bool isRoot() { return geteuid() == 0; }

    // The user id of nobody, which owns no file of the test's.
    static constexpr uid_t kOtherUser = 65534;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
#endif
