// The headless back end: an off-screen GL ES 2 context (EGL surfaceless on
// Mesa) drawing into a framebuffer of RGBA8 colour and packed depth-stencil,
// the audio pump (frames mixed on the frame clock, heard by nobody), the
// virtual clock, and input from its event queue, which tests and recordings fill.
#pragma once
#include <string>
#include <vector>

#include "Shell.h"

const SShell& Shell_Headless();
// Queues an event for the next refresh's poll.
void Shell_Headless_Push(const SShellInputEvent& event);
// Every alert text shown since the shell opened.
const std::vector<std::string>& Shell_Headless_Alerts();
