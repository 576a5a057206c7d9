// A virtual X server for the tests that open the desktop shell's window.
#pragma once
#include <sys/types.h>

#include <string>
#include <utility>

// True when Xvfb is on the PATH (scripts/deps installs it).
bool VirtualDisplay_Available();

// An Xvfb on a display number of its own, stopped with the object. The number
// is taken through the server's lock file, so tests starting servers at once
// never share one, and Open returns only once the server takes connections.
class VirtualDisplay {
public:
    explicit VirtualDisplay(std::string screen = "1280x1400x24") : m_screen(std::move(screen)) {}
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { Stop(); }

    // Starts the server; false with *error when none answers within a minute.
    bool Open(std::string* error);
    // ":N" once open, else empty.
    const std::string& Name() const { return m_name; }

private:
    void Stop();

    std::string m_screen;
    pid_t m_pid = -1;
    std::string m_name;
};
