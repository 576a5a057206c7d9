// Minimal bodies of the services start-up, load and shutdown call of subsystems
// that are not built yet. Each does the least its callers rely on.
#include "Devize/Devize_Services.h"

#include <cstring>

#include "Code/Code_Value.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "Extension/Extension_Main.h"
#include "IO/iPad/LoadSave.h"
#include "Object/Object_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Variable/Variable_Main.h"

// ---- instances, events and the frame loop --------------------------------------------

void ScoreForm_Create() {}

// ---- rooms and cameras ----------------------------------------------------------------


// ---- graphics --------------------------------------------------------------------------

bool GR_ClearWorkaround = false;

void Window_FreeTexture() {}
void Sprite_InitTexturesDone() {}

SGUISettings g_GUI;


void Window_DeviceToGUI(float x, float y, float* guiX, float* guiY) {
    const float* m = g_GUI.transform;
    *guiX = m[0] * x + m[4] * y + m[12];
    *guiY = m[1] * x + m[5] * y + m[13];
}


// ---- input -------------------------------------------------------------------------------

std::string IO_RecordFileName;
bool IO_Recording = false;
bool IO_Playback = false;

// ---- data structures, buffers and files ------------------------------------------------

void FileName_Init() {}
void FileName_Shutdown() {}
void LoadSave_ReadOptions(IniFile*) {}

// ---- interpreter -------------------------------------------------------------------------


// ---- platform shell ----------------------------------------------------------------------

int64_t Shell_SplashTime = 500000;

void Platform_FreeState() {}

// ---- networking and debugger link -------------------------------------------------------

