// The platform function group: the built-ins that depend on the device and its
// services (virtual keys, device mouse, GUI size, tilt, the application surface,
// URLs, device and system queries, the player-launch functions, the game
// service), their
// constants and read-only variables, the per-frame platform step, the game-end
// flush and the script-callback pump.
#pragma once
#include <cstdint>

void InitKaltoFunctions();
void InitKaltoConstants();
void InitKaltoVariables();
// Right after the frame's input processing.
void PlatformFunctions_Tick();
// At game end.
void PlatformFunctions_End();
// At the start of the asynchronous-results phase, before the job list.
void ScriptCallbacks_Process();
// The queue the pump drains (-1: none; nothing in the runner makes one).
extern int32_t g_ScriptCallbackQueue;

// The group's rows by topic, registered by InitKaltoFunctions: the game
// service and its report queue.
void RegisterGameServiceFunctions();

// The object-and-method runtime's helper built-ins; the compiled game's array
// literals all go through "@@NewVNXArray@@".
void JS_RegisterHelpers();

// The platform the game is told it runs on: os_type and Kalto_GetPlatform
// (3, the phone). Tests set it to reach a game's branches for other systems.
extern double g_KaltoOsType;
double Kalto_GetPlatform_native();
