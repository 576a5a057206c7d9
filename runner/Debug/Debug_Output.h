// Console text waiting to be sent to the remote debugger. The log console
// appends to it while mirroring is on; the debugger link drains it.
#pragma once

// Capacity of the pending text: characters beyond it are dropped until it is cleared.
constexpr int kDebugOutputMax = 32766;

// Appends text (null does nothing); a text that would take the pending text
// past kDebugOutputMax characters is dropped whole.
void Debug_AppendOutput(const char* text);

// The pending text (NUL-terminated, "" when none) and its length. The pointer
// stays valid until the next append or clear; read it on the thread that drains it.
const char* Debug_GetOutput();
int Debug_GetOutputLength();

// Forgets the pending text (after it was sent).
void Debug_ClearOutput();
