// The runner's logging objects. Every log line goes through a console's
// printf-like Output, which writes to the platform log (stderr here).
#pragma once

class DebugConsole {
public:
    virtual ~DebugConsole() = default;
    virtual bool IsAvailable() { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// The runner's console pointers; both refer to the log console unless replaced.
extern DebugConsole* g_pDebugConsole;    // debug output
extern DebugConsole* g_pReleaseConsole;  // output kept in release builds
extern DebugConsole* g_pSilentConsole;   // output does nothing

// When set, every log console output is also appended to the debugger's output buffer.
void DebugConsole_SetMirror(bool mirror);

// Where the platform log goes; tests capture it. Null restores stderr.
using PlatformLogSink = void (*)(const char* text);
void Platform_SetLogSink(PlatformLogSink sink);
