// The runner's logging objects. Every log line goes through a console's
// printf-like Output, which writes to the platform log (stderr here, one line
// per output) and can mirror the text to the debugger's output buffer.
#pragma once

class DebugConsole {
public:
    constexpr DebugConsole() = default;
    virtual ~DebugConsole() = default;
    virtual bool IsAvailable() { return true; }
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Longest text one output writes, terminator included; longer text is cut.
constexpr int kDebugConsoleTextMax = 1024;

// The runner's console pointers; both refer to the log console unless replaced.
extern DebugConsole* g_pDebugConsole;    // debug output
extern DebugConsole* g_pReleaseConsole;  // output kept in release builds
extern DebugConsole* g_pSilentConsole;   // output does nothing

// When set, every log console output is also appended to the debugger's output
// buffer (Debug_AppendOutput), before its trailing line feed is removed.
void DebugConsole_SetMirror(bool mirror);
bool DebugConsole_GetMirror();

// Where the platform log goes; tests capture it. The sink receives each output
// with one trailing line feed removed. Null restores stderr (a newline is added there).
using PlatformLogSink = void (*)(const char* text);
void Platform_SetLogSink(PlatformLogSink sink);
