// Placeholder log console; the full console replaces it.
#include "Platform/DebugConsole.h"

#include <cstdarg>
#include <cstdio>

namespace {
PlatformLogSink s_sink;

class LogConsole final : public DebugConsole {
public:
    void Output(const char* format, ...) override {
        char text[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (s_sink) s_sink(text);
        else fprintf(stderr, "%s", text);
    }
};

class SilentConsole final : public DebugConsole {
public:
    void Output(const char*, ...) override {}
};

LogConsole s_log;
SilentConsole s_silent;
}  // namespace

DebugConsole* g_pDebugConsole = &s_log;
DebugConsole* g_pReleaseConsole = &s_log;
DebugConsole* g_pSilentConsole = &s_silent;

void DebugConsole_SetMirror(bool) {}
void Platform_SetLogSink(PlatformLogSink sink) { s_sink = sink; }
