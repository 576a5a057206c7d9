/*
 * Implements the runner's two consoles. The log console formats each output into a fixed buffer,
 * can copy it to the debugger output, drops one trailing line feed and passes the line to a
 * replaceable sink or stderr. The silent console ignores everything. The sink and the mirror flag
 * are atomics, so other threads may change them while logging goes on.
 */
#include "Platform/DebugConsole.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Debug/Debug_Output.h"

namespace {
std::atomic<PlatformLogSink> s_sink{nullptr};
std::atomic<bool> s_mirror{false};

// The platform log takes whole lines: it adds the line end itself.
void PlatformLog(const char* text) {
    if (PlatformLogSink sink = s_sink.load(std::memory_order_acquire)) sink(text);
    else fprintf(stderr, "%s\n", text);
}

class LogConsole final : public DebugConsole {
public:
    constexpr LogConsole() = default;
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        char text[kDebugConsoleTextMax];
        va_list args;
        va_start(args, format);
        // The text is cut to kDebugConsoleTextMax - 1 characters. written is the untruncated
        // length, so strlen measures what is actually kept.
        int written = vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (written < 0) return;
        if (s_mirror.load(std::memory_order_relaxed)) Debug_AppendOutput(text);
        size_t length = strlen(text);
        // Only one line feed goes: "a\n\n" reaches the log as "a\n".
        if (length > 0 && text[length - 1] == '\n') text[length - 1] = '\0';
        PlatformLog(text);
    }
};

class SilentConsole final : public DebugConsole {
public:
    constexpr SilentConsole() = default;
    void Output(const char*, ...) override {}
};

// Constant-initialised so that logging works from any static initialiser.
constinit LogConsole s_log;
constinit SilentConsole s_silent;
}  // namespace

DebugConsole* g_pDebugConsole = &s_log;
DebugConsole* g_pReleaseConsole = &s_log;
DebugConsole* g_pSilentConsole = &s_silent;

void DebugConsole_SetMirror(bool mirror) { s_mirror.store(mirror, std::memory_order_relaxed); }
bool DebugConsole_GetMirror() { return s_mirror.load(std::memory_order_relaxed); }
void Platform_SetLogSink(PlatformLogSink sink) { s_sink.store(sink, std::memory_order_release); }
