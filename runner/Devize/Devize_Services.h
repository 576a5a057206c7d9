// The least of other subsystems that start-up, load and shutdown call, where
// those subsystems are not built yet: audio, input, the frame loop, particles,
// physics, the debugger link and profiler, the GPU, data structures and files,
// the platform shell's services and the built-in registrars. Each name is the
// one its owner will define; the owner replaces the body here with its own.
#pragma once
#include "Base/IniFile.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Run/Run_HighScore.h"  // HighScore_Init, HighScore_Save, HighScore_RegisterFunctions

// ---- instances, events and the frame loop --------------------------------------------
// The frame and room switching are in Run/Run_Frame.h and Run/Run_Switch.h.
void ScoreForm_Create();

// ---- rooms and cameras ------------------------------------------------------------------
void RegisterCameraFunctions();
void Room_RegisterFunctions();

// ---- graphics ----------------------------------------------------------------------------
extern bool GR_ClearWorkaround;  // "-intel", read by GR_Clear
extern int32_t GR_ImageScaleDivisor;  // 1; 2 with "halfipad1Textures" on the devices it names
void GR_InitCircleTable();
void GR_TextState_Init();
void GR_Text_Reset();
// Creates the graphics device for the window; the shell has made its GL context current.
bool GR_D3D_Init(void* window, int width, int height, uint32_t infoFlags);
void GR_ReleaseGL();
void GR_Shutdown();
void Window_SetSize(int width, int height);
void Window_FreeTexture();
void Display_SetSize(int a, int b, int c, int d);
void Sprite_InitTexturesDone();
void VertexBuffer_FreeAll();
int32_t Window_Width();
int32_t Window_Height();
void Graphics_RegisterFunctions();
void D3D_RegisterFunctions();
void Vertex_RegisterFunctions();
void Vertex_RegisterFastFunctions(bool release);
void Shader_RegisterFunctions();
void VertexFormat_RegisterFunctions();

// ---- input --------------------------------------------------------------------------------
extern std::string IO_RecordFileName;  // "-record" or "-playback"
extern bool IO_Recording;
extern bool IO_Playback;

// ---- audio --------------------------------------------------------------------------------
extern bool Audio_Off;  // "-noaudio": every audio operation returns at once
void SoundSystem_Init();
void SoundHardware_Init();
void SoundHardware_ReadOptions(IniFile* ini, int value);
bool Sound_Prepare();
void Audio_Prepare(int value);
void Sound_Shutdown();
void Sound_FreeAll();
void Audio_PostSystemStatus();
void Audio_PauseAll();
void Audio_ResumeAll();
void Audio_Suspend();
void Audio_Resume();
void Audio_SuspendLegacy();
void Audio_ResumeLegacy();
void Sound_RegisterFunctions();

// ---- data structures, buffers and files ---------------------------------------------------
void FileName_Init();
void FileName_Shutdown();
void File_CloseAll();
void LoadSave_ReadOptions(IniFile* ini);


// ---- general built-ins --------------------------------------------------------------------
void InitActionFunctions();
void InitMiscFunctions();
void InitSteamFunctions();
void InitWin8Functions();
void InitResourceFunctions();

// ---- the script runtime's interpreter ----------------------------------------------------
void VM_Init();
void VM_Shutdown();

// ---- platform shell -----------------------------------------------------------------------
// The device model code of the device table; 1 when the model is not listed.
int32_t IOS_DeviceCode();
void IOS_LoadExtensionClasses();
// Orientation mask: 1 landscape right, 2 landscape left, 4 portrait, 8 portrait
// upside down. Setting records the allowed mask; applying turns the display now.
int32_t IOS_SetAllowedOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
void IOS_ApplyOrientations(int32_t mask);
int32_t IOS_AllowedOrientations();
void IOS_SetHomeIndicatorDefer(bool defer);
void IOS_SetupPushNotifications();
void Platform_FreeState();
// The splash time in microseconds (500000 unless "options.ini" gives another), read by the shell.
extern int64_t Shell_SplashTime;
// The platform's read-only built-in variables: os_type (3, the phone platform),
// os_device, os_version, os_browser (-1), browser_width and browser_height.
void Kalto_RegisterVariables();
void Kalto_RegisterFunctions();

// ---- particles, physics, skeletons, motion planning ---------------------------------------
void Particle_Init();
void Particle_CreateTextures();
void Particle_FreeAll();
void MotionGrid_FreeAll();
void InitParticleFunctions();
void InitPhysicsFunctions();
void Physics_InstallAssertHandler();
// The skeletal-animation kit's error count and last error text, read after the game is prepared.
struct SSkeletonErrorState {
    int32_t count = 0;
    std::string lastError;
};
extern SSkeletonErrorState Skeleton_ErrorState;

// ---- networking and debugger link ----------------------------------------------------------
extern bool Network_DebugFlag;  // "-networkdebug"
void Debug_InitRemoteInterface();
void Network_CloseAllSockets();
void Profiler_Shutdown();
void Profiler_Free();
void Network_RegisterFunctions();
void InitPushFunctions();
