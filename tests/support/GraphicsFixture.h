// The graphics core under test: with GL switched off and its calls logged, or
// on the one headless GL context (llvmpipe) the pixel tests of a process share,
// brought up at the phone display's size. Plus a call of a built-in by name.
#pragma once
#include "BuiltinCall.h"
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Code/Code_Value.h"

constexpr int kTestDisplayWidth = 320;
constexpr int kTestDisplayHeight = 568;

// GL off, every call logged; the device brought up at the display size with
// the log then cleared.
void GraphicsLog_Start();
// The logged calls' names in order.
std::vector<std::string> GraphicsLog_Names();
// The shared headless context, opened (and the device brought up on it) at the
// first call in the process; false when the machine offers no GL.
bool GraphicsGL_Open();
// The colour word (R in the low byte) of display pixel (x, y), y from the top.
uint32_t GraphicsGL_Pixel(int x, int y);

