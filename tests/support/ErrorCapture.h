// Test helpers around the runtime error road: the log captured line by line and
// the error state put back to a fresh start.
#pragma once
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_State.h"

// Collects every platform log output while it lives.
class LogLines {
public:
    LogLines() {
        Lines().clear();
        Platform_SetLogSink([](const char* text) { Lines().push_back(text); });
    }
    ~LogLines() { Platform_SetLogSink(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // How many outputs start with the prefix.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : Lines()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::string All() const {
        std::string all;
        for (const std::string& line : Lines()) all += line;
        return all;
    }
};

// The error road and the run state as at start-up.
inline void ResetErrorRoad() {
    Code_Error_Reset();
    g_VMErrorsSuppressed = false;
    g_ErrorDialogsOn = true;
    g_ErrorHeadless = false;
    g_ErrorsAllFatal = false;
    Code_Error_SetCallTraceHead(nullptr);
    Run_PendingRoom = ROOM_NONE;
    Run_ExitCode = 0;
    Run_CurrentEvent = SCurrentEvent{};
}

// The kept last error's full text, "" when none.
std::string LastErrorText();
