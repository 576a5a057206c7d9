// Do-nothing bodies of the services Room_DrawStandIns.h declares; each owner's
// definition replaces its line.
#include "Room/Room_DrawStandIns.h"

#include "Room/Room_Class.h"

void Window_SetCursor(int32_t) {}
CInstance* Graphics_InstanceBeingDrawn = nullptr;

