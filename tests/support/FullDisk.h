// A disk that fills up, for this process only and while the helper lives: no
// regular file grows past a few bytes, so a write stops part-way as on a full
// file system. Writes fail with EFBIG instead of ending the process, and the
// old limit and signal disposition come back when the helper goes, so later
// tests in the same process write as usual. Needs no privileges.
//
// Keep the helper's life short: it also holds back the output of a process
// whose standard streams go to files.
#pragma once
#include <sys/resource.h>

#include <csignal>

class FullDisk {
public:
    explicit FullDisk(rlim_t room = 4) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &m_signal);
        getrlimit(RLIMIT_FSIZE, &m_limit);
        struct rlimit full = m_limit;
        full.rlim_cur = room;
        m_set = setrlimit(RLIMIT_FSIZE, &full) == 0;
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        sigaction(SIGXFSZ, &m_signal, nullptr);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Whether the limit took hold.
    bool Set() const { return m_set; }

private:
    struct rlimit m_limit = {};
    struct sigaction m_signal = {};
    bool m_set = false;
};
