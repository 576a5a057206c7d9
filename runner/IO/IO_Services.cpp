// Minimal bodies of the services declared in IO_Services.h: an on-screen
// keyboard that only remembers whether it is shown, and recorded text draws.
#include "IO/IO_Services.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Devize/Vornic.h"

namespace {
bool s_keyboardShown = false;
}  // namespace


void IOS_KeyboardToggle(bool show, int32_t, int32_t, int32_t, bool, const uint32_t*, int32_t) { s_keyboardShown = show; }
bool IOS_KeyboardStatus() { return s_keyboardShown; }
double IOS_KeyboardHeight() { return 0.0; }

SStandInText IO_StandInTexts[32];
int32_t IO_StandInTextCount = 0;

void GR_Text_Draw(float x, float y, const char* text, int32_t, int32_t) {
    if (IO_StandInTextCount >= 32) return;
    SStandInText& t = IO_StandInTexts[IO_StandInTextCount++];
    t.x = x;
    t.y = y;
    snprintf(t.text, sizeof t.text, "%s", text ? text : "");
}
// Eight pixels a byte: a fixed-width font.
float GR_Text_Width(const char* text) { return text ? 8.0f * float(strlen(text)) : 0.0f; }
