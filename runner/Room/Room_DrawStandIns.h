// Stand-ins for services the room draw calls whose owners are not part of this
// build yet, under the owners' names: the application surface record's fields
// the draw keeps, the window cursor, the sprite-culling bypass, the instance
// being drawn, and the legacy tile sort. Each
// owner's definition replaces its line here (and in Room_DrawStandIns.cpp).
#pragma once
#include <cstdint>

class CInstance;

// The application surface: its id (0xFEEEDEAD when there is none), the copy of
// enabled taken at the start of each room draw, and a pending resize request.
constexpr int32_t APP_SURFACE_NONE = int32_t(0xFEEEDEAD);
extern int32_t GR_AppSurfaceID;
extern bool GR_AppSurfaceUsedThisFrame;
extern bool GR_AppSurfaceResizeRequested;
extern int32_t GR_AppSurfaceRequestWidth, GR_AppSurfaceRequestHeight;

// 0 the default cursor, -1 none.
void Window_SetCursor(int32_t cursor);
// The instance whose Draw event runs (draw_self, skeleton sprites).
extern CInstance* Graphics_InstanceBeingDrawn;

// The input module's per-view records that map touches into the room.
void IO_SetViewRecord(int32_t view, int32_t surfaceID, int32_t cameraID, int32_t portX, int32_t portY, int32_t portW, int32_t portH,
                      float viewX, float viewY, float viewW, float viewH, float angle);
void IO_ClearViewRecord(int32_t view);
