// Stand-ins, under their owners' names, for what the input area reads of
// areas that are not built yet: the on-screen keyboard and text drawing. Each owner's definition replaces its line in
// IO_Services.cpp; the declarations here move to the owner's header.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_AppSurface.h"  // the display-to-room mapping and the window caption

// The on-screen keyboard of the drawing view.
void IOS_KeyboardToggle(bool show, int32_t type, int32_t returnKey, int32_t capitalisation, bool predictive,
                        const uint32_t* text, int32_t length);
bool IOS_KeyboardStatus();
double IOS_KeyboardHeight();

// Text drawing at (x, y) in the current font, colour and alignment; separation
// and width -1 take the defaults. The width of a text in pixels.
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
float GR_Text_Width(const char* text);
// What the stand-in was asked to draw, for tests.
struct SStandInText {
    float x, y;
    char text[64];
};
extern SStandInText IO_StandInTexts[32];
extern int32_t IO_StandInTextCount;
