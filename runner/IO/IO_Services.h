// Stand-ins, under their owners' names, for what the input area reads of
// areas that are not built yet: the display-to-room mapping and the window
// caption of the graphics. Each owner's definition replaces its line in
// IO_Services.cpp; the declarations here move to the owner's header.
#pragma once
#include <cstdint>

// Device pixels to room coordinates, through every view or through one.
void IO_DeviceToRoom(int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
void IO_DeviceToRoomInView(int32_t view, int32_t x, int32_t y, int32_t* roomX, int32_t* roomY);
// The visible view whose port holds the point, -1 when none.
int32_t IO_FindViewAt(int32_t x, int32_t y);
// The window caption; dialogs take it as their title.
void Window_SetCaption(const char* caption);
const char* Window_GetCaption();

// The on-screen keyboard lives in Platform/Platform_Keyboard.h.
#include "Platform/Platform_Keyboard.h"
