// Minimal definitions of the services the built-in variables use until their
// areas provide them (see Variable_Services.h).
#include "Variable/Variable_Services.h"

#include <cstring>
#include <string>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/Angle.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Variable/Variable_Main.h"

// ---- graphics ----------------------------------------------------------------------

float GR_MeasuredFrameRate = 0.0f;
int32_t GR_DisplayAA = 0;

// ---- input -------------------------------------------------------------------------



// ---- date, directories, platform ----------------------------------------------------

