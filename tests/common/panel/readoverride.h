#pragma once

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Root reads every folder whatever its permissions, through two capabilities. This takes them
// out of the process's effective set for its lifetime (they stay permitted, so they come back),
// so that a permission test means the same for root as for a user.
class WithoutReadOverride {
public:
#ifdef __linux__
    WithoutReadOverride() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
#else
    WithoutReadOverride() = default;
#endif
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;
    bool active() const {
        return m_active;
    }

private:
#ifdef __linux__
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
#endif
    bool m_active = false;
};
