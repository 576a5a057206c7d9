// The desktop back end: an SDL window with an OpenGL ES 2 context (the game
// draws a picture of the size it asked for, shown letterboxed in the window
// however it is resized or made full screen), mouse and fingers as touches, keys,
// the accelerometer when SDL finds one, focus and visibility as the
// application's life cycle, and sound through SDL's output.
#pragma once
#include "Shell.h"

const SShell& Shell_Desktop();
