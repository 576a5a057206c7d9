// Stand-ins for services the room draw calls whose owners are not part of this
// build yet, under the owners' names: the window cursor and the instance
// being drawn. Each
// owner's definition replaces its line here (and in Room_DrawStandIns.cpp).
#pragma once
#include <cstdint>

#include "Graphics/Graphics_AppSurface.h"  // the application surface and the view-port records

class CInstance;

// 0 the default cursor, -1 none.
void Window_SetCursor(int32_t cursor);
// The instance whose Draw event runs (draw_self, skeleton sprites).
extern CInstance* Graphics_InstanceBeingDrawn;

