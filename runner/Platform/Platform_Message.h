// The platform's message alert: a text shown to the player that must be
// dismissed. The shell installs the real alert; until then (and headless) the
// text goes to the log console.
#pragma once

using PlatformMessageHandler = void (*)(const char* text);

void Platform_ShowMessage(const char* text);
// Null restores the log console.
void Platform_SetMessageHandler(PlatformMessageHandler handler);
// The last text shown ("" before the first).
const char* Platform_LastMessage();
