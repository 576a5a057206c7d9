// Minimal bodies of the services declared in IO_Services.h: an on-screen
// keyboard that only remembers whether it is shown, and recorded text draws.
#include "IO/IO_Services.h"

#include <string>

#include "Devize/Vornic.h"

namespace {
bool s_keyboardShown = false;
}  // namespace


void IOS_KeyboardToggle(bool show, int32_t, int32_t, int32_t, bool, const uint32_t*, int32_t) { s_keyboardShown = show; }
bool IOS_KeyboardStatus() { return s_keyboardShown; }
double IOS_KeyboardHeight() { return 0.0; }
