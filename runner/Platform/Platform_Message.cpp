/*
 * Keeps a copy of the last text, then hands it to the installed handler or, without one, to the
 * debug console.
 */
#include "Platform/Platform_Message.h"

#include <string>

#include "Platform/DebugConsole.h"

namespace {
PlatformMessageHandler s_handler = nullptr;
std::string s_last;
}  // namespace

void Platform_ShowMessage(const char* text) {
    s_last = text ? text : "";
    if (s_handler) s_handler(s_last.c_str());
    else g_pDebugConsole->Output("%s\n", s_last.c_str());
}

void Platform_SetMessageHandler(PlatformMessageHandler handler) { s_handler = handler; }

const char* Platform_LastMessage() { return s_last.c_str(); }
