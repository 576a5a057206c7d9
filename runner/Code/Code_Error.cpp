// Minimal error road: formats, keeps the last text and logs it. The full report
// with headers and the call trace replaces Code_Error_Report.
#include "Code/Code_Error.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Platform/DebugConsole.h"

bool g_VMErrorsSuppressed = false;
bool g_VMErrorRaised = false;

namespace {
std::string s_lastError;
}

void VM_Error(const char* format, ...) {
    g_VMErrorRaised = true;
    if (g_VMErrorsSuppressed) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Code_Error_Report(text, true);
}

void Code_Error_Report(const char* message, bool /*fatal*/) {
    s_lastError = message ? message : "";
    g_pReleaseConsole->Output("ERROR!!! :: %s\n", s_lastError.c_str());
}

const char* Code_Error_LastText() { return s_lastError.c_str(); }

void Code_Error_Reset() {
    s_lastError.clear();
    g_VMErrorRaised = false;
}
