// Stand-ins for the services of other areas that the built-in variables read
// and write and that are not built yet: the frame loop's pacing values and room
// change request, the view bounds and display values of graphics, the room
// positions of the pointer devices, the date, the directories of the platform and the file
// helpers and the platform variables. The rooms, their backgrounds, views and layers are the room area's own.
//
// Each keeps its state in plain globals that tests set. The names are those the
// owning areas give these services, so that their own definitions replace the
// ones here one for one.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_View.h"  // GR_MarkViewBoundsDirty, GR_ViewBoundsStale
#include "IO/IO_Main.h"              // IO_DEVICES
#include "Platform/Timing.h"

class CInstance;

// ---- frame loop: delta_time and fps (Run/Run_Frame.h), room changes (Run/Run_Switch.h),
// async_load (Run/Run_Async.h) ----

// ---- graphics ----------------------------------------------------------------------
extern float GR_MeasuredFrameRate;
extern int32_t GR_DisplayAA;  // the display's antialiasing level


