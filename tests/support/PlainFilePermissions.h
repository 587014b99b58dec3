#pragma once
// While it lives, the calling thread reads and writes files under the plain permission rules, also
// when the tests run as root: root's capabilities to read and write any file are dropped from the
// thread's effective set and given back at the end. A read-only folder then refuses a new file to
// root as it does to anyone else.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PlainFilePermissions {
public:
    PlainFilePermissions() {
        m_dropped = syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_dropped)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PlainFilePermissions() {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    PlainFilePermissions(const PlainFilePermissions&) = delete;
    PlainFilePermissions& operator=(const PlainFilePermissions&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};
