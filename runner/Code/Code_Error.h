// The runtime error road: VM_Error is the entry every subsystem uses.
#pragma once

// Formats the message (cut at 1024 bytes) and reports it as fatal. While errors
// are suppressed it only raises the flag.
void VM_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Frames, logs and shows an error once; a fatal one ends the game.
void Code_Error_Report(const char* message, bool fatal);

// Process-wide error state.
extern bool g_VMErrorsSuppressed;  // set by callers that evaluate something that may fail
extern bool g_VMErrorRaised;       // set by every error entry

// The text of the latest error shown, or "" when none.
const char* Code_Error_LastText();
// Clears the aborting and error-occurred state (the runner re-initialising).
void Code_Error_Reset();
