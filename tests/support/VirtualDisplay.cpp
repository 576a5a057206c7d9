#include "VirtualDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// True once something takes connections on display n's socket.
bool Answers(int n) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", n);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The process that holds display n's lock, or 0 when none does (yet).
pid_t LockHolder(int n) {
    std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
    long pid = 0;
    return lock >> pid ? pid_t(pid) : 0;
}

}  // namespace

bool VirtualDisplay_Available() { return system("command -v Xvfb > /dev/null 2>&1") == 0; }

// The server's own choice of a free number (-displayfd) takes no lock, and two
// servers started at once can both announce the same number, the loser going
// away afterwards. So the number is chosen here and claimed through the lock
// file, which the server takes atomically: a server that finds its number held
// exits, and the next number is tried.
bool VirtualDisplay::Open(std::string* error) {
    Stop();
    const int first = 200 + int(getpid() % 2000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int n = first; n < first + 64 && std::chrono::steady_clock::now() < deadline; ++n) {
        if (const pid_t holder = LockHolder(n); holder > 0 && kill(holder, 0) == 0) continue;  // in use
        const std::string display = ":" + std::to_string(n);  // made before the fork: the child only execs
        m_pid = fork();
        if (m_pid < 0) break;
        if (m_pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", m_screen.c_str(), "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(m_pid, nullptr, WNOHANG) != 0) {  // gone: the number was taken after all
                m_pid = -1;
                break;
            }
            if (LockHolder(n) == m_pid && Answers(n)) {
                m_name = display;
                return true;
            }
            usleep(20 * 1000);
        }
        if (m_pid > 0) break;  // alive but never answered within the minute
    }
    Stop();
    *error = "no virtual display (Xvfb) took connections";
    return false;
}

void VirtualDisplay::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    m_name.clear();
}
