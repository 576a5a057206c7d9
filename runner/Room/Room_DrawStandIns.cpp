// Do-nothing bodies of the services Room_DrawStandIns.h declares; each owner's
// definition replaces its line.
#include "Room/Room_DrawStandIns.h"

#include "Room/Room_Class.h"

int32_t GR_AppSurfaceID = APP_SURFACE_NONE;
bool GR_AppSurfaceUsedThisFrame = false;
bool GR_AppSurfaceResizeRequested = false;
int32_t GR_AppSurfaceRequestWidth = 0, GR_AppSurfaceRequestHeight = 0;

void Window_SetCursor(int32_t) {}
CInstance* Graphics_InstanceBeingDrawn = nullptr;



void IO_SetViewRecord(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float, float, float) {}
void IO_ClearViewRecord(int32_t) {}
