// The headless back end: an off-screen GL ES 2 context (EGL surfaceless on
// Mesa, drawing into a framebuffer object of its own), the audio pump
// (frames mixed on the frame clock, heard by nobody) and input from a recording.
#pragma once
#include "Shell.h"

const SShell& Shell_Headless();
