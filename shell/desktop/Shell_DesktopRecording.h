// The desktop window in recording mode: the desktop shell, run the way the
// headless shell runs (the virtual clock, audio mixed once a frame on the null
// device, no display link), paced only by a wait after each frame, optionally
// slowed; live input passes the recording rules (Shell_Recording.h), and no
// game controller is opened.
#pragma once
#include "Shell.h"
#include "Shell_Recording.h"

const SShell& Shell_DesktopRecording(const SRecordingRules& rules, double slow);
