// The least of other subsystems that start-up, load and shutdown call, where
// those subsystems are not built yet: input, the frame loop, particles,
// physics, the debugger link and profiler, the GPU, data structures and files,
// the platform shell's services and the built-in registrars. Each name is the
// one its owner will define; the owner replaces the body here with its own.
#pragma once
#include "Base/IniFile.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Graphics/Graphics_Device.h"        // GR_D3D_Init, GR_ReleaseGL, GR_Shutdown, GR_InitCircleTable, Display_SetSize
#include "Graphics/Graphics_Matrix.h"        // D3D_RegisterFunctions
#include "Graphics/Graphics_Shader.h"        // Shader_RegisterFunctions
#include "Graphics/Graphics_VertexBuffer.h"  // Vertex_RegisterFunctions, VertexBuffer_FreeAll
#include "Graphics/Graphics_VertexFormat.h"  // VertexFormat_RegisterFunctions
#include "Graphics/Graphics_View.h"          // Window_SetSize
#include "Run/Run_HighScore.h"  // HighScore_Init, HighScore_Save, HighScore_RegisterFunctions
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"

// ---- instances, events and the frame loop --------------------------------------------
// The frame and room switching are in Run/Run_Frame.h and Run/Run_Switch.h.
void ScoreForm_Create();

// ---- rooms and cameras ------------------------------------------------------------------

// ---- graphics ----------------------------------------------------------------------------
extern bool GR_ClearWorkaround;  // "-intel", read by GR_Clear
void Window_FreeTexture();
void Sprite_InitTexturesDone();
void Graphics_RegisterFunctions();
// The GUI layer's settings and its display-to-GUI transform (rooms and views).
struct SGUISettings {
    int32_t width = -1, height = -1;  // -1: the display's
    float xscale = 1.0f, yscale = 1.0f;
    float xoffset = 2147483648.0f, yoffset = 2147483648.0f;  // 2^31: no offset given
    bool maximise = false;
    bool ready = true;       // the transform may be recomputed now
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
extern SGUISettings g_GUI;
// Display pixels to GUI coordinates from the settings and the display size.
void GUI_UpdateTransform();
// Display pixels to GUI coordinates through that transform.
void Window_DeviceToGUI(float x, float y, float* guiX, float* guiY);

// ---- input --------------------------------------------------------------------------------
extern std::string IO_RecordFileName;  // "-record" or "-playback"
extern bool IO_Recording;
extern bool IO_Playback;

// ---- data structures, buffers and files ---------------------------------------------------
void FileName_Init();
void FileName_Shutdown();
void LoadSave_ReadOptions(IniFile* ini);



// ---- platform shell -----------------------------------------------------------------------
// The device code, the orientation mask and the other platform services are
// in Platform/Platform_IOS.h.
void Platform_FreeState();
// The splash time in microseconds (500000 unless "options.ini" gives another), read by the shell.
extern int64_t Shell_SplashTime;

// ---- particles, physics, skeletons, motion planning ---------------------------------------
void InitPhysicsFunctions();
void Physics_InstallAssertHandler();

// ---- networking and debugger link ----------------------------------------------------------
