// The platform function group: the built-ins that depend on the device and its
// services (virtual keys, device mouse, GUI size, tilt, the application surface,
// URLs, device and system queries, the player-launch functions, the game
// service), their
// constants and read-only variables, the per-frame platform step, the game-end
// flush and the script-callback pump.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The signature of the group's built-in routines (self and other unused).
#define KALTO_ROUTINE(name) void name(SValue& result, CInstance*, CInstance*, int argc, SValue* args)

void InitKaltoFunctions();
void InitKaltoConstants();
void InitKaltoVariables();
// Right after the frame's input processing.
void PlatformFunctions_Tick();
// At game end.
void PlatformFunctions_End();
// While the runner frees the game: the group's held tables (the mappings).
void Platform_FreeState();
// At the start of the asynchronous-results phase, before the job list.
void ScriptCallbacks_Process();
// The queue the pump drains (-1: none; nothing in the runner makes one).
extern int32_t g_ScriptCallbackQueue;

// The group's rows by topic, registered by InitKaltoFunctions: the game
// service and its report queue; cloud saving, base64 and analytics; the names
// that are stubs on this platform.
void RegisterGameServiceFunctions();
void RegisterCloudFunctions();
void RegisterStubFunctions();
// Advertising positions between GUI and display coordinates (truncated): the
// display size over the GUI size (the display's own when the GUI's is unset).
int32_t Ads_GuiToDisplayX(float x);
int32_t Ads_GuiToDisplayY(float y);
int32_t Ads_DisplayToGuiX(float x);
int32_t Ads_DisplayToGuiY(float y);
// The older social network's name mappings (at most 50 each; nothing reads them).
struct SAchievementMapping {
    std::string name, identifier;
    int32_t type;  // leaderboards only
};
const std::vector<SAchievementMapping>& Kalto_AchievementMappings();
const std::vector<SAchievementMapping>& Kalto_LeaderboardMappings();
// The cloud layer's completion: the event map of a finished cloud request
// (request id, status, the buffer whose first offset bytes are the
// description and whose rest is the result or error text); answers 67.
int32_t CloudFuncAsync(int32_t id, int32_t status, const char* buffer, int32_t size, int32_t offset, int32_t* map);

// The object-and-method runtime's helper built-ins; the compiled game's array
// literals all go through "@@NewVNXArray@@".
void JS_RegisterHelpers();

// The platform the game is told it runs on: os_type and Kalto_GetPlatform
// (3, the phone). Tests set it to reach a game's branches for other systems.
extern double g_KaltoOsType;
// os_device: the device model's code (Platform_IOS) unless a shell that is no
// phone sets its own (the desktop reports -1).
extern bool g_KaltoOsDeviceSet;
extern double g_KaltoOsDevice;
double Kalto_OsDevice();
double Kalto_GetPlatform_native();
