// Minimal bodies of the services start-up, load and shutdown call of subsystems
// that are not built yet. Each does the least its callers rely on.
#include "Devize/Devize_Services.h"

#include <cstring>

#include "Code/Code_Value.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Vornic.h"
#include "Extension/Extension_Main.h"
#include "Function/Function_Digest.h"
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

void RegisterCameraFunctions() {}
void Room_RegisterFunctions() {}

// ---- graphics --------------------------------------------------------------------------

bool GR_ClearWorkaround = false;
int32_t GR_ImageScaleDivisor = 1;

namespace {
int32_t s_windowWidth = 0, s_windowHeight = 0;
}

void GR_InitCircleTable() {}
void GR_TextState_Init() {}
void GR_Text_Reset() {}
bool GR_D3D_Init(void*, int, int, uint32_t) { return true; }
void GR_ReleaseGL() {}
void GR_Shutdown() {}
void Window_SetSize(int width, int height) {
    s_windowWidth = width;
    s_windowHeight = height;
}
void Window_FreeTexture() {}
void Display_SetSize(int, int, int, int) {}
void Sprite_InitTexturesDone() {}
void VertexBuffer_FreeAll() {}
int32_t Window_Width() { return s_windowWidth; }
int32_t Window_Height() { return s_windowHeight; }
void Graphics_RegisterFunctions() {}
void D3D_RegisterFunctions() {}
void Vertex_RegisterFunctions() {}
void Vertex_RegisterFastFunctions(bool) {}
void Shader_RegisterFunctions() {}
void VertexFormat_RegisterFunctions() {}

// ---- input -------------------------------------------------------------------------------

std::string IO_RecordFileName;
bool IO_Recording = false;
bool IO_Playback = false;

// ---- audio -------------------------------------------------------------------------------

bool Audio_Off = false;

void SoundSystem_Init() {}
void SoundHardware_Init() {}
void SoundHardware_ReadOptions(IniFile*, int) {}
bool Sound_Prepare() { return true; }
void Audio_Prepare(int) {}
void Sound_Shutdown() {}
void Sound_FreeAll() {}
void Audio_PostSystemStatus() {}
void Audio_PauseAll() {}
void Audio_ResumeAll() {}
void Audio_Suspend() {}
void Audio_Resume() {}
void Audio_SuspendLegacy() {}
void Audio_ResumeLegacy() {}
void Sound_RegisterFunctions() {}

// ---- data structures, buffers and files ------------------------------------------------

void FileName_Init() {}
void FileName_Shutdown() {}
void File_CloseAll() {}
void LoadSave_ReadOptions(IniFile*) {}

// ---- general built-ins -------------------------------------------------------------------

void InitActionFunctions() {}
void InitMiscFunctions() {}
void InitSteamFunctions() {}
void InitWin8Functions() {}
void InitResourceFunctions() {}

// ---- interpreter -------------------------------------------------------------------------

void VM_Init() {}
void VM_Shutdown() {}

// ---- platform shell ----------------------------------------------------------------------

int64_t Shell_SplashTime = 500000;

namespace {
int32_t s_orientations = 15;

constexpr double kOsTypePhone = 3;  // os_ios
constexpr double kBrowserNone = -1;

bool GV_OsType(CInstance*, int32_t, SValue* out) {
    out->SetReal(kOsTypePhone);
    return true;
}
bool GV_OsDevice(CInstance*, int32_t, SValue* out) {
    out->SetReal(IOS_DeviceCode());
    return true;
}
bool GV_OsVersion(CInstance*, int32_t, SValue* out) {
    out->SetReal(0);
    return true;
}
bool GV_OsBrowser(CInstance*, int32_t, SValue* out) {
    out->SetReal(kBrowserNone);
    return true;
}
bool GV_BrowserWidth(CInstance*, int32_t, SValue* out) {
    out->SetReal(Runner_DisplayWidth());
    return true;
}
bool GV_BrowserHeight(CInstance*, int32_t, SValue* out) {
    out->SetReal(Runner_DisplayHeight());
    return true;
}
}  // namespace

int32_t IOS_DeviceCode() { return 1; }
void IOS_LoadExtensionClasses() {}
int32_t IOS_SetAllowedOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped) {
    s_orientations = (landscape ? 1 : 0) | (landscapeFlipped ? 2 : 0) | (portrait ? 4 : 0) | (portraitFlipped ? 8 : 0);
    return s_orientations;
}
void IOS_ApplyOrientations(int32_t) {}
int32_t IOS_AllowedOrientations() { return s_orientations; }
void IOS_SetHomeIndicatorDefer(bool) {}
void IOS_SetupPushNotifications() {}
void Platform_FreeState() {}

void Kalto_RegisterVariables() {
    Variable_BuiltIn_Add("os_type", GV_OsType, nullptr, false);
    Variable_BuiltIn_Add("os_device", GV_OsDevice, nullptr, false);
    Variable_BuiltIn_Add("os_version", GV_OsVersion, nullptr, false);
    Variable_BuiltIn_Add("os_browser", GV_OsBrowser, nullptr, false);
    Variable_BuiltIn_Add("browser_width", GV_BrowserWidth, nullptr, false);
    Variable_BuiltIn_Add("browser_height", GV_BrowserHeight, nullptr, false);
}
// The platform group registers the digest built-ins among its own.
void Kalto_RegisterFunctions() { RegisterDigestFunctions(); }

// ---- particles, physics, skeletons, motion planning ---------------------------------------

SSkeletonErrorState Skeleton_ErrorState;

void Particle_Init() {}
void Particle_CreateTextures() {}
void Particle_FreeAll() {}
void MotionGrid_FreeAll() {}
void InitParticleFunctions() {}
void InitPhysicsFunctions() {}
void Physics_InstallAssertHandler() {}

// ---- networking and debugger link -------------------------------------------------------

bool Network_DebugFlag = false;

void Debug_InitRemoteInterface() {}
void Network_CloseAllSockets() {}
void Profiler_Shutdown() {}
void Profiler_Free() {}
void Network_RegisterFunctions() {}
void InitPushFunctions() {}
