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
