/*
 * Implements and registers the platform group's builtins: virtual keys, per-device mouse and touch
 * input, GUI sizing, tilt, the application surface, URL opening, device and system information,
 * orientation locking and launching another game. InitKaltoFunctions fills the builtin table,
 * often under two names per routine, then chains the game-service, cloud, digest, stub and helper
 * registrations. InitKaltoConstants and InitKaltoVariables add the named constants and the
 * read-only os_* and browser_* variables. PlatformFunctions_Tick runs service completions,
 * achievement work and pause updates, and PlatformFunctions_End saves the achievement cache.
 * ScriptCallbacks_Process drains the queued script calls under a mutex shared with
 * InitKaltoFunctions' lazy setup.
 */
#include "Function/Kalto_Functions.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Base/IniFile.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_CommandLine.h"
#include "Devize/Devize_Header.h"
#include "Devize/Devize_Load.h"
#include "Room/Room_Draw.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Devize/Vornic.h"
#include "Function/Function_Digest.h"
#include "Function/Function_Interaction.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Platform_AchievementCache.h"
#include "Platform/Platform_GameCenter.h"
#include "Platform/Platform_GameService.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Timing.h"
#include "Script/Script_Main.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsQueue.h"
#include "Variable/Variable_Main.h"

// Index of the ds_queue holding pending script calls, or -1 when there is none;
// ScriptCallbacks_Process does nothing while it is -1. Each record is a script index, an argument
// count, then that many arguments.
int32_t g_ScriptCallbackQueue = -1;
// Reported by os_type, Kalto_GetPlatform and Kalto_GetPlatform_native; 3 is the value os_ios is
// given below.
double g_KaltoOsType = 3;  // os_ios
// While set, g_KaltoOsDevice replaces the device code the platform layer would report.
bool g_KaltoOsDeviceSet = false;
double g_KaltoOsDevice = -1;

double Kalto_OsDevice() { return g_KaltoOsDeviceSet ? g_KaltoOsDevice : double(IOS_GetDeviceCode()); }

namespace {

// Created by whichever of InitKaltoFunctions or ScriptCallbacks_Process runs first, and never
// deleted in this file.
Mutex* s_callbackMutex = nullptr;

// ---- virtual keys ------------------------------------------------------------------------

// The slot of a script handle, -1 (with the error reported) when illegal.
int32_t VirtualKeySlot(const SValue* args) {
    // Script handles count from 1 and slots from 0: handle 1 is slot 0, and handle
    // VIRTUALKEY_SLOTS is the last slot. A handle of 0, a negative handle or any handle above the
    // last is rejected.
    const int32_t handle = KLGI32(args, 0);
    if (handle < 1 || handle > VIRTUALKEY_SLOTS) {
        Code_Error_Report("Illegal virtual key handle", false);
        return -1;
    }
    return handle - 1;
}

KALTO_ROUTINE(F_VirtualKeyAdd) {
    (void)argc;
    // Adding passes the five arguments straight through and answers whatever VirtualKey_Add
    // returns, with no handle check of its own.
    result.SetReal(VirtualKey_Add(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3), KLGI32(args, 4)));
}

KALTO_ROUTINE(F_VirtualKeyDelete) {
    (void)argc;
    (void)result;
    const int32_t slot = VirtualKeySlot(args);
    if (slot >= 0) VirtualKey_Delete(slot);
}

KALTO_ROUTINE(F_VirtualKeyShow) {
    (void)argc;
    (void)result;
    const int32_t slot = VirtualKeySlot(args);
    // Visibility is one bit in the key's flags. An illegal handle or an empty slot (a null key)
    // changes nothing.
    if (SVirtualKey* key = slot >= 0 ? VirtualKey_Get(slot) : nullptr) key->flags |= VIRTUALKEY_VISIBLE;
}

KALTO_ROUTINE(F_VirtualKeyHide) {
    (void)argc;
    (void)result;
    const int32_t slot = VirtualKeySlot(args);
    // Masking with the complement, cast to uint16_t, clears only the visible bit and keeps every
    // other flag.
    if (SVirtualKey* key = slot >= 0 ? VirtualKey_Get(slot) : nullptr) key->flags &= uint16_t(~VIRTUALKEY_VISIBLE);
}

// ---- device mouse --------------------------------------------------------------------------

bool IsTouchDevice(int32_t device) { return device >= 0 && device < IO_DEVICES; }

KALTO_ROUTINE(F_MouseCheckButton) {
    (void)argc;
    // Scripts pass the device first and the button second; the IO call takes them the other way
    // round.
    IO_MouseCheckButton(result, KLGI32(args, 1), KLGI32(args, 0));
}
KALTO_ROUTINE(F_MouseCheckButtonPressed) {
    (void)argc;
    IO_MouseCheckButtonPressed(result, KLGI32(args, 1), KLGI32(args, 0));
}
KALTO_ROUTINE(F_MouseCheckButtonReleased) {
    (void)argc;
    IO_MouseCheckButtonReleased(result, KLGI32(args, 1), KLGI32(args, 0));
}
KALTO_ROUTINE(F_MouseX) {
    (void)argc;
    result.SetReal(IO_DeviceMouseX(KLGI32(args, 0)));
}
KALTO_ROUTINE(F_MouseY) {
    (void)argc;
    result.SetReal(IO_DeviceMouseY(KLGI32(args, 0)));
}
KALTO_ROUTINE(F_MouseRawX) {
    (void)argc;
    const int32_t device = KLGI32(args, 0);
    // Raw positions come straight from the input state for devices 0 to IO_DEVICES-1; any other
    // device reads 0.
    result.SetReal(IsTouchDevice(device) ? g_InputState.deviceX[device] : 0);
}
KALTO_ROUTINE(F_MouseRawY) {
    (void)argc;
    const int32_t device = KLGI32(args, 0);
    result.SetReal(IsTouchDevice(device) ? g_InputState.deviceY[device] : 0);
}

// Single precision in the order the GUI layer maps: m0 * x, fused with m4 * y, + m12.
float GuiMap(float a, float b, float c, int32_t x, int32_t y) { return std::floor(std::fma(b, float(y), a * float(x)) + c); }

KALTO_ROUTINE(F_MouseXToGui) {
    (void)argc;
    const int32_t device = KLGI32(args, 0);
    // An out-of-range device leaves the result untouched, unlike the raw reads, which answer 0.
    if (!IsTouchDevice(device)) return;
    const float* m = g_GUI.transform;
    // x uses entries 0, 4 and 12 of the transform, and y uses entries 1, 5 and 13. Both are fed
    // the same device x and y.
    result.SetReal(GuiMap(m[0], m[4], m[12], g_InputState.deviceX[device], g_InputState.deviceY[device]));
}
KALTO_ROUTINE(F_MouseYToGui) {
    (void)argc;
    const int32_t device = KLGI32(args, 0);
    if (!IsTouchDevice(device)) return;
    const float* m = g_GUI.transform;
    result.SetReal(GuiMap(m[1], m[5], m[13], g_InputState.deviceX[device], g_InputState.deviceY[device]));
}

// ---- GUI size, tilt, application surface --------------------------------------------------

KALTO_ROUTINE(F_DisplaySetGuiSize) {
    (void)argc;
    // A fixed GUI size turns maximise off and resets offsets and scales to the same starting
    // values maximise uses. The transform is rebuilt at once only when g_GUI.ready is set.
    g_GUI.width = KLGI32(args, 0);
    g_GUI.height = KLGI32(args, 1);
    g_GUI.maximise = false;
    g_GUI.xoffset = g_GUI.yoffset = 2147483648.0f;
    g_GUI.xscale = g_GUI.yscale = 1.0f;
    if (g_GUI.ready) GUI_UpdateTransform();
    result.SetReal(0);
}

KALTO_ROUTINE(F_DisplaySetGuiMaximise) {
    (void)result;
    // A width and height of -1 make the two getters below return the display's size. Optional
    // arguments then override the scales, then the offsets; any left out keep the defaults just
    // set. For example, argc 2 sets both scales and leaves the offsets.
    g_GUI.maximise = true;
    g_GUI.xoffset = g_GUI.yoffset = 2147483648.0f;
    g_GUI.xscale = g_GUI.yscale = 1.0f;
    g_GUI.width = g_GUI.height = -1;
    if (argc > 0) g_GUI.xscale = KLGF(args, 0);
    if (argc > 1) g_GUI.yscale = KLGF(args, 1);
    if (argc > 2) g_GUI.xoffset = KLGF(args, 2);
    if (argc > 3) g_GUI.yoffset = KLGF(args, 3);
    if (g_GUI.ready) GUI_UpdateTransform();
}

KALTO_ROUTINE(F_DisplayGetGuiWidth) {
    (void)argc;
    (void)args;
    result.SetReal(g_GUI.width < 0 ? Runner_DisplayWidth() : g_GUI.width);
}
KALTO_ROUTINE(F_DisplayGetGuiHeight) {
    (void)argc;
    (void)args;
    result.SetReal(g_GUI.height < 0 ? Runner_DisplayHeight() : g_GUI.height);
}

template <int Axis>
KALTO_ROUTINE(F_GetTilt) {
    (void)argc;
    (void)args;
    // Axis 0, 1 and 2 give the x, y and z tilt, as registered below.
    result.SetReal(IOS_Tilt[Axis]);
}

KALTO_ROUTINE(F_AppSurfaceDrawEnable) {
    (void)argc;
    (void)result;
    // Only values above 0.5 enable drawing, so 0.5 itself turns it off.
    GR_AppSurfaceDrawEnabled = KLGR(args, 0) > 0.5;
}
KALTO_ROUTINE(F_AppSurfaceEnable) {
    (void)argc;
    (void)result;
    // The current surface size is remembered only while the surface is still enabled, before the
    // flag changes; disabling it therefore keeps the size it last had.
    if (GR_AppSurfaceEnabled) {
        GR_AppSurfaceRememberedWidth = GR_AppSurfaceWidth;
        GR_AppSurfaceRememberedHeight = GR_AppSurfaceHeight;
    }
    GR_AppSurfaceEnabled = KLGR(args, 0) > 0.5;
}
KALTO_ROUTINE(F_AppSurfaceIsEnabled) {
    (void)argc;
    (void)args;
    result.SetReal(GR_AppSurfaceEnabled ? 1 : 0);
}
KALTO_ROUTINE(F_ApplicationGetPosition) {
    (void)argc;
    (void)args;
    int32_t rectangle[4];
    // The four integers filled in by GR_AppSurface_GetPosition are returned in that order as a new
    // 4-element array.
    GR_AppSurface_GetPosition(&rectangle[0], &rectangle[1], &rectangle[2], &rectangle[3]);
    // The result is cleared, given a fresh array and marked as an array, so the element writes
    // below land in this array.
    result.SetUndefined();
    result.kind = VALUE_ARRAY;
    result.pArray = SRefArray::New(&result);
    for (int i = 0; i < 4; ++i) {
        const SValue v = SValue::Real(double(rectangle[i]));
        Code_SetArrayElement(&result, &v, i);
    }
}

// ---- URLs ---------------------------------------------------------------------------------

void OpenUrl(const char* text) {
    const char* colon = strchr(text, ':');
    if (!colon || colon == text + 1) {
        // A file name (a drive letter's colon too): the save area's copy, else the bundle's.
        std::string path;
        char buffer[1024 - 6];
        if (LoadSave_SaveFileExists(text)) {
            // A non-zero return leaves path empty, which the check below reports.
            if (LoadSave_MakeSavePath(buffer, sizeof buffer, text) == 0) path = buffer;
        } else if (LoadSave_BundleFileExists(text)) {
            if (LoadSave_MakeBundlePath(buffer, sizeof buffer, text) == 0) path = buffer;
        } else {
            Code_Error_Report(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.",
                false);
            return;
        }
        // A path too long for its buffer counts as not found.
        if (path.empty()) {
            Code_Error_Report(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.",
                false);
            return;
        }
        // The found path is opened as a file URL by prefixing "file:/".
        IOS_OpenURL(("file:/" + path).c_str());
        return;
    }
    // Scripts cannot pass file URLs themselves; only the file-name route above builds them. The
    // comparison ignores case, so "FILE:/" is refused too.
    if (strncasecmp(text, "file:/", 6) == 0) {
        Code_Error_Report("file URI protocol not support.", false);
        return;
    }
    IOS_OpenURL(text);
}

// Count is the exact number of arguments required. The _ext and _full forms must supply 2 and 3
// arguments to pass, but only the first, the URL, is used.
template <int Count>
KALTO_ROUTINE(F_UrlOpen) {
    result.SetReal(0);
    if (argc != Count) return Code_Error_Report("Illegal argument count", false);
    if (args[0].Kind() != VALUE_STRING) return Code_Error_Report("Illegal argument type", false);
    OpenUrl(KLGS(args, 0));
}

// Always "localhost", whatever argument is given.
KALTO_ROUTINE(F_UrlGetDomain) {
    (void)argc;
    (void)args;
    result.SetString("localhost");
}

KALTO_ROUTINE(F_LeaveRating) {
    // No review prompt on a computer: the rating is asked in the platform's alert.
    (void)argc;
    (void)result;
    // The four string arguments are passed on in the order given.
    IOS_LeaveRating(KLGS(args, 0), KLGS(args, 1), KLGS(args, 2), KLGS(args, 3));
}

// ---- system and device information -----------------------------------------------------------

std::string FileWord(const char* path, const char* key) {
    // Returns the text after the first colon of the first line that starts with key, leading
    // spaces kept. It returns "" when the file cannot be read, no line matches or the line has no
    // colon. For example, "cpu MHz : 2400.000" gives " 2400.000", which atof reads as 2400.
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
        if (line.compare(0, strlen(key), key) == 0) {
            const size_t colon = line.find(':');
            return colon == std::string::npos ? "" : line.substr(colon + 1);
        }
    return "";
}

int32_t IOS_GetDeviceInfo() {
    utsname names = {};
    uname(&names);
    struct statvfs disk = {};
    const char* home = getenv("HOME");
    // Disk figures come from the file system holding HOME, or the root when HOME is unset; a
    // failed statvfs gives 0 for both.
    const bool haveDisk = statvfs(home ? home : "/", &disk) == 0;
    const double freeDisk = haveDisk ? double(disk.f_bavail) * double(disk.f_frsize) : 0.0;
    const double totalDisk = haveDisk ? double(disk.f_blocks) * double(disk.f_frsize) : 0.0;
    // atof of an empty string is 0, so a missing entry reads as 0.
    const double megahertz = atof(FileWord("/proc/cpuinfo", "cpu MHz").c_str());
    // The meminfo figures are in KiB, hence the multiplication by 1024 below.
    const double memoryKiB = atof(FileWord("/proc/meminfo", "MemTotal").c_str());
    const double availableKiB = atof(FileWord("/proc/meminfo", "MemAvailable").c_str());
    std::ifstream rmem("/proc/sys/net/core/rmem_max");
    double socketBuffer = 0;
    // If the file cannot be opened or read, socketBuffer stays 0.
    rmem >> socketBuffer;
    // The hardware figures as 32-bit signed integers, as the queries give them.
    const auto i32 = [](double v) { return double(int32_t(int64_t(v))); };
    // Sixteen entries, each written as key, real, string. String entries pass 0.0 as the real, and
    // numeric ones a null string; uiIdiom and busFrequency pass 0.0 with no string.
    return DsMap_CreateFromPairs(16, "name", 0.0, names.nodename, "systemName", 0.0, names.sysname, "systemVersion", 0.0,
                                 IOS_GetSystemVersion(), "model", 0.0, "iPhone", "localisedModel", 0.0, "iPhone", "uiIdiom",
                                 0.0, nullptr, "platform", 0.0, IOS_GetDeviceModel(), "hwModel", 0.0, names.machine,
                                 "freeDiskSpace", freeDisk, nullptr, "totalDiskSpace", totalDisk, nullptr, "cpuFrequency",
                                 i32(megahertz * 1e6), nullptr, "busFrequency", 0.0, nullptr, "cpuCount",
                                 double(sysconf(_SC_NPROCESSORS_ONLN)), nullptr, "totalMemory", i32(memoryKiB * 1024.0),
                                 nullptr, "userMemory", i32(availableKiB * 1024.0), nullptr, "maxSocketBufferSize",
                                 socketBuffer, nullptr);
}

KALTO_ROUTINE(F_OsGetInfo) {
    (void)argc;
    (void)args;
    const int32_t map = IOS_GetDeviceInfo();
    char* id = nullptr;
    IOS_GetDeviceId(&id);
    // The placeholder text means no id is available, so udid is added only for a real id. An id
    // longer than 2047 characters is cut to 2047 first.
    if (id && strcmp(id, "NOT YET SUPPORTED") != 0) {
        if (strlen(id) > 2047) id[2047] = '\0';
        DsMap_AddString(map, "udid", id);
    }
    // The id buffer is released here whether or not it was added to the map.
    VN_Free(id);
    result.SetReal(map);
}

KALTO_ROUTINE(F_OsGetConfig) {
    (void)argc;
    (void)args;
    // A header without a config name yields the empty string.
    result.SetString(g_GameHeader.configName ? g_GameHeader.configName : "");
}
KALTO_ROUTINE(F_OsGetLanguage) {
    (void)argc;
    (void)args;
    result.SetString(IOS_GetLanguage());
}
KALTO_ROUTINE(F_OsGetRegion) {
    (void)argc;
    (void)args;
    result.SetString(IOS_GetRegion());
}
KALTO_ROUTINE(F_DisplayGetDpiX) {
    (void)argc;
    (void)args;
    result.SetReal(display_get_dpi_x_native());
}
KALTO_ROUTINE(F_DisplayGetDpiY) {
    (void)argc;
    (void)args;
    result.SetReal(display_get_dpi_y_native());
}
KALTO_ROUTINE(F_GetTimer) {
    (void)argc;
    (void)args;
    result.SetReal(double(Timing_ScriptTime()));
}
KALTO_ROUTINE(F_GetPlatform) {
    (void)argc;
    (void)args;
    result.SetReal(g_KaltoOsType);
}
KALTO_ROUTINE(F_GetDevice) {
    (void)argc;
    (void)args;
    result.SetReal(Kalto_OsDevice());
}
KALTO_ROUTINE(F_Zero) {
    (void)argc;
    (void)args;
    result.SetReal(0);
}
KALTO_ROUTINE(F_One) {
    (void)argc;
    (void)args;
    result.SetReal(1);
}
KALTO_ROUTINE(F_OsIsPaused) {
    (void)argc;
    (void)args;
    result.SetReal(Platform_IsPaused() ? 1 : 0);
}
KALTO_ROUTINE(F_OsIsNetworkConnected) {
    (void)argc;
    (void)args;
    result.SetReal(NetAvailability_IsInternetAvailable() ? 1 : 0);
}
// Accepts its one argument and changes nothing; the result is left as given.
KALTO_ROUTINE(F_OsPowersaveEnable) {
    // The desktop keeps its own screen saver rules.
    (void)argc;
    (void)args;
    (void)result;
}

// The options' four orientation flags (landscape, landscape flipped, portrait,
// portrait flipped), as the option reader left them.
void RestoreOptionOrientations() {
    // Each flag starts true, so a missing options file or key allows that orientation. A value
    // counts as true if it is "true" in any case or a non-zero integer: "True" and "1" allow it,
    // "false" and "0" do not.
    bool flags[4] = {true, true, true, true};
    if (IniFile* ini = RunnerLoadGame_Options()) {
        static const char* const kKeys[4] = {"OrientLandscape", "OrientLandscapeFlipped", "OrientPortrait",
                                             "OrientPortraitFlipped"};
        for (int i = 0; i < 4; ++i)
            if (const char* value = ini->FindKey("iOS", kKeys[i]))
                flags[i] = strcasecmp(value, "true") == 0 || atoi(value) != 0;
    }
    // The mask takes the flags as landscape, portrait, landscape flipped, portrait flipped, which
    // differs from the key order above.
    IOS_SetOrientationMask(flags[0], flags[2], flags[1], flags[3]);
}

KALTO_ROUTINE(F_OsLockOrientation) {
    (void)argc;
    result.SetReal(0);
    // A positive argument locks to the current orientation: code o enables only mask position o,
    // so 2 allows just the third position. Any other argument restores the options' orientations.
    if (KLGR(args, 0) > 0) {
        const int32_t o = IOS_GetDisplayOrientation();
        IOS_SetOrientationMask(o == 0, o == 1, o == 2, o == 3);
    } else {
        RestoreOptionOrientations();
    }
}

KALTO_ROUTINE(F_ReleaseMode) {
    (void)argc;
    (void)result;
    // The native call gets true for arguments below 0.5, so vnx_release_mode(1) passes false.
    vnx_release_mode_native(KLGR(args, 0) < 0.5);
}

KALTO_ROUTINE(F_PlayerLaunchArgs) {
    (void)argc;
    (void)args;
    result.SetString(klg_player_launch_args());
}
KALTO_ROUTINE(F_PlayerRestarted) {
    (void)argc;
    (void)args;
    result.SetReal(klg_player_restarted() ? 1 : 0);
}
KALTO_ROUTINE(F_PlayerRun) {
    (void)argc;
    (void)result;
    const char* game = KLGS(args, 0);
    // The save area wins when it holds the file. When neither place has it, the save path is still
    // chosen, so a game found nowhere still gets a save-area path.
    const bool inSave = LoadSave_SaveFileExists(game) || !LoadSave_BundleFileExists(game);
    const std::string path = inSave ? LoadSave_SavePath(game) : LoadSave_BundlePath(game);
    // Only an empty path, one the rules could not build, is refused here.
    if (path.empty()) return Code_Error_Report("klg_player_run: the game path is not usable", false);
    // The launched game reads and saves in its own folder (the runner's rule), so
    // the save directory argument is only logged.
    g_pDebugConsole->Output("Launching game from klg_player_run..\n");
    klg_player_run(path.c_str(), RunnerLoadGame_Path());
}

// ---- variables ----------------------------------------------------------------------------

bool GV_OsType(CInstance*, int32_t, SValue* out) {
    // Each variable getter fills out and returns true, ignoring the instance and index, so every
    // instance reads the same value.
    out->SetReal(g_KaltoOsType);
    return true;
}
bool GV_OsDevice(CInstance*, int32_t, SValue* out) {
    out->SetReal(Kalto_OsDevice());
    return true;
}
bool GV_OsVersion(CInstance*, int32_t, SValue* out) {
    out->SetReal(IOS_GetOSVersion());
    return true;
}
bool GV_OsBrowser(CInstance*, int32_t, SValue* out) {
    // -1 matches browser_not_a_browser in the constants below.
    out->SetReal(-1);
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

// The same value os_type and Kalto_GetPlatform report.
double Kalto_GetPlatform_native() { return g_KaltoOsType; }

void InitKaltoFunctions() {
    // The achievement cache is reset, then loaded, then told whether the service is available, in
    // that order.
    AchievementCache_Reset();
    // Created once, here or in ScriptCallbacks_Process, whichever runs first.
    if (!s_callbackMutex) s_callbackMutex = new Mutex("comsvnxcallbacks");
    // No player is signed in at a first start; after a restart one may be.
    AchievementCache_Load();
    AchievementCache_SetAvailable(IOS_GameCenterAvailable());
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int argumentCount;
    };
    // Most routines appear twice, under a plain name and a Kalto_ or alternative-spelling name,
    // with the same count. The url_open forms are registered with exactly the count their template
    // checks.
    static const SEntry kEntries[] = {
        {"virtual_key_add", F_VirtualKeyAdd, 5},
        {"Kalto_AddVirtualKey", F_VirtualKeyAdd, 5},
        {"virtual_key_delete", F_VirtualKeyDelete, 1},
        {"Kalto_DeleteVirtualKey", F_VirtualKeyDelete, 1},
        {"virtual_key_show", F_VirtualKeyShow, 1},
        {"Kalto_ShowVirtualKey", F_VirtualKeyShow, 1},
        {"virtual_key_hide", F_VirtualKeyHide, 1},
        {"Kalto_HideVirtualKey", F_VirtualKeyHide, 1},
        {"url_open", F_UrlOpen<1>, 1},
        {"Kalto_OpenURL", F_UrlOpen<1>, 1},
        {"url_open_ext", F_UrlOpen<2>, 2},
        {"Kalto_OpenURL_ext", F_UrlOpen<2>, 2},
        {"url_open_full", F_UrlOpen<3>, 3},
        {"Kalto_OpenURL_full", F_UrlOpen<3>, 3},
        {"url_get_domain", F_UrlGetDomain, 1},
        {"shop_leave_rating", F_LeaveRating, 4},
        {"Kalto_LeaveRating", F_LeaveRating, 4},
        {"get_timer", F_GetTimer, 0},
        {"Kalto_GetTimer", F_GetTimer, 0},
        {"Kalto_GetPlatform", F_GetPlatform, 0},
        {"Kalto_GetDevice", F_GetDevice, 0},
        {"Kalto_GetCPUDetails", F_Zero, 0},
        {"os_get_config", F_OsGetConfig, 0},
        {"Kalto_GetConfig", F_OsGetConfig, 0},
        {"os_get_info", F_OsGetInfo, 0},
        {"os_get_language", F_OsGetLanguage, 0},
        {"os_get_region", F_OsGetRegion, 0},
        {"code_is_compiled", F_One, 0},
        {"display_get_dpi_x", F_DisplayGetDpiX, 0},
        {"display_get_dpi_y", F_DisplayGetDpiY, 0},
        {"display_set_gui_size", F_DisplaySetGuiSize, 2},
        {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
        {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
        {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},
        {"display_set_gui_maximize", F_DisplaySetGuiMaximise, 2},
        {"device_mouse_check_button", F_MouseCheckButton, 2},
        {"Kalto_MouseCheckButton", F_MouseCheckButton, 2},
        {"device_mouse_check_button_pressed", F_MouseCheckButtonPressed, 2},
        {"Kalto_MouseCheckButtonPressed", F_MouseCheckButtonPressed, 2},
        {"device_mouse_check_button_released", F_MouseCheckButtonReleased, 2},
        {"Kalto_MouseCheckButtonReleased", F_MouseCheckButtonReleased, 2},
        {"device_mouse_x", F_MouseX, 1},
        {"Kalto_MouseX", F_MouseX, 1},
        {"device_mouse_y", F_MouseY, 1},
        {"Kalto_MouseY", F_MouseY, 1},
        {"device_mouse_raw_x", F_MouseRawX, 1},
        {"Kalto_MouseXRaw", F_MouseRawX, 1},
        {"device_mouse_raw_y", F_MouseRawY, 1},
        {"Kalto_MouseYRaw", F_MouseRawY, 1},
        {"device_get_tilt_x", F_GetTilt<0>, 0},
        {"Kalto_GetTiltX", F_GetTilt<0>, 0},
        {"device_get_tilt_y", F_GetTilt<1>, 0},
        {"Kalto_GetTiltY", F_GetTilt<1>, 0},
        {"device_get_tilt_z", F_GetTilt<2>, 0},
        {"Kalto_GetTiltZ", F_GetTilt<2>, 0},
        {"device_mouse_x_to_gui", F_MouseXToGui, 1},
        {"device_mouse_y_to_gui", F_MouseYToGui, 1},
        {"os_is_paused", F_OsIsPaused, 0},
        {"Kalto_OSPauseEvent", F_OsIsPaused, 0},
        {"os_is_network_connected", F_OsIsNetworkConnected, 0},
        {"os_powersave_enable", F_OsPowersaveEnable, 1},
        {"os_lock_orientation", F_OsLockOrientation, 1},
        {"vnx_release_mode", F_ReleaseMode, 1},
        {"application_surface_draw_enable", F_AppSurfaceDrawEnable, 1},
        {"application_get_position", F_ApplicationGetPosition, 0},
        {"application_surface_enable", F_AppSurfaceEnable, 1},
        {"application_surface_is_enabled", F_AppSurfaceIsEnabled, 0},
        {"klg_player_run", F_PlayerRun, 4},
        {"klg_player_restarted", F_PlayerRestarted, 0},
        {"klg_player_launch_args", F_PlayerLaunchArgs, 0},
    };
    // After the table, the other groups register in a fixed order: game service, cloud, digest,
    // stubs, then helpers.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.argumentCount);
    RegisterGameServiceFunctions();
    RegisterCloudFunctions();
    RegisterDigestFunctions();
    RegisterStubFunctions();
    JS_RegisterHelpers();
}

void InitKaltoConstants() {
    struct SConstant {
        const char* name;
        double value;
    };
    // Values as scripts see them. Some names share a value, such as os_win32 and os_windows, or
    // device_ios_ipad and device_tablet.
    static const SConstant kConstants[] = {
        {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1},
        {"os_ios", 3}, {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7}, {"os_tizen", 8},
        {"os_win8native", 9}, {"os_wiiu", 10}, {"os_3ds", 11}, {"os_psvita", 12}, {"os_bb10", 13}, {"os_ps4", 14},
        {"os_xboxone", 15}, {"os_ps3", 16}, {"os_xbox360", 17}, {"os_uwp", 18}, {"os_amazon", 19},
        {"os_llvm_win32", 65536}, {"os_llvm_macosx", 65537}, {"os_llvm_psp", 65538}, {"os_llvm_ios", 65539},
        {"os_llvm_android", 65540}, {"os_llvm_symbian", 65541}, {"os_llvm_linux", 65542}, {"os_llvm_winphone", 65543},
        {"device_ios_unknown", -1}, {"device_ios_iphone", 0}, {"device_ios_iphone_retina", 1}, {"device_ios_ipad", 2},
        {"device_ios_ipad_retina", 3}, {"device_ios_iphone5", 4}, {"device_emulator", 256}, {"device_tablet", 2},
        {"browser_not_a_browser", -1}, {"browser_unknown", 0}, {"browser_ie", 1}, {"browser_firefox", 2},
        {"browser_chrome", 3}, {"browser_safari", 4}, {"browser_safari_mobile", 5}, {"browser_opera", 6},
        {"browser_android_default", 7}, {"browser_windows_store", 8}, {"browser_tizen", 9}, {"browser_ie_mobile", 10},
        {"of_challenge_win", 0}, {"of_challenge_lose", 1}, {"of_challenge_tie", 2}, {"leaderboard_type_number", 0},
        {"leaderboard_type_time_mins_secs", 1}, {"achievement_our_info", 1002}, {"achievement_friends_info", 1003},
        {"achievement_leaderboard_info", 1004}, {"achievement_achievement_info", 1005}, {"achievement_pic_loaded", 1006},
        {"achievement_challenge_completed", 1007}, {"achievement_challenge_completed_by_remote", 1008},
        {"achievement_challenge_received", 1009}, {"achievement_challenge_list_received", 1010},
        {"achievement_challenge_launched", 1011}, {"achievement_stat_event", 1015},
        {"achievement_filter_all_players", 0}, {"achievement_filter_friends_only", 1},
        {"achievement_filter_favorites_only", 2}, {"achievement_filter_friends_alt", 3},
        {"achievement_type_achievement_challenge", 0}, {"achievement_type_achievement_score", 1},
        {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1}, {"asset_sound", 2}, {"asset_room", 3},
        {"asset_background", 4}, {"asset_path", 5}, {"asset_script", 6}, {"asset_font", 7}, {"asset_timeline", 8},
        {"ds_type_map", 1}, {"ds_type_list", 2}, {"ds_type_stack", 3}, {"ds_type_queue", 4}, {"ds_type_grid", 5},
        {"ds_type_priority", 6},
    };
    // Added only for second-generation archives, as the loop below shows.
    static const SConstant kKeyboard[] = {
        {"kbv_type_default", 0}, {"kbv_type_ascii", 1}, {"kbv_type_url", 2}, {"kbv_type_email", 3},
        {"kbv_type_numbers", 4}, {"kbv_type_phone", 5}, {"kbv_type_phone_name", 6}, {"kbv_returnkey_default", 0},
        {"kbv_returnkey_go", 1}, {"kbv_returnkey_google", 2}, {"kbv_returnkey_join", 3}, {"kbv_returnkey_next", 4},
        {"kbv_returnkey_route", 5}, {"kbv_returnkey_search", 6}, {"kbv_returnkey_send", 7}, {"kbv_returnkey_yahoo", 8},
        {"kbv_returnkey_done", 9}, {"kbv_returnkey_continue", 10}, {"kbv_returnkey_emergency", 11},
        {"kbv_autocapitalize_none", 0}, {"kbv_autocapitalize_words", 1}, {"kbv_autocapitalize_sentences", 2},
        {"kbv_autocapitalize_characters", 3},
    };
    for (const SConstant& c : kConstants) {
        Code_Constant_AddReal(c.name, c.value);
        // "os_psp" sits in its place among the systems, for older archives only.
        if (strcmp(c.name, "os_macosx") == 0 && !g_ArchiveGeneration2) Code_Constant_AddReal("os_psp", 2);
    }
    if (g_ArchiveGeneration2)
        for (const SConstant& c : kKeyboard) Code_Constant_AddReal(c.name, c.value);
}

void InitKaltoVariables() {
    // Each is registered read-only: a getter and no setter.
    Variable_BuiltIn_Add("os_type", GV_OsType, nullptr, false);
    Variable_BuiltIn_Add("os_device", GV_OsDevice, nullptr, false);
    Variable_BuiltIn_Add("os_version", GV_OsVersion, nullptr, false);
    Variable_BuiltIn_Add("os_browser", GV_OsBrowser, nullptr, false);
    Variable_BuiltIn_Add("browser_width", GV_BrowserWidth, nullptr, false);
    Variable_BuiltIn_Add("browser_height", GV_BrowserHeight, nullptr, false);
}

void PlatformFunctions_Tick() {
    // The service's completions run here, on the runner's thread, before the
    // report queue reads the state they set.
    GameService_RunCompletions();
    // The cache is processed after the completions above, so it sees the state they set in the
    // same tick.
    AchievementCache_Process();
    Platform_UpdatePauseEvent();
    IOS_CollectOpeners();
}

// Saves the achievement cache that InitKaltoFunctions loaded.
void PlatformFunctions_End() { AchievementCache_Save(); }

void ScriptCallbacks_Process() {
    if (!s_callbackMutex) s_callbackMutex = new Mutex("comsvnxcallbacks");
    // The lock is held for the whole drain, including every script run inside it.
    MutexLock lock(*s_callbackMutex);
    while (g_ScriptCallbackQueue != -1 && DsQueue_SizeIndex(g_ScriptCallbackQueue) > 0) {
        SValue first;
        DsQueue_DequeueIndex(g_ScriptCallbackQueue, &first);
        // A record whose first value is not a non-negative real is dropped one value at a time:
        // the loop keeps dequeuing until it finds one, and NaN fails the test too.
        if (first.Kind() != VALUE_REAL || !(first.real >= 0.0)) continue;
        const int32_t script = int32_t(first.real);
        SValue countValue;
        DsQueue_DequeueIndex(g_ScriptCallbackQueue, &countValue);
        // A missing, non-real or non-positive count means no arguments. A fractional count is
        // truncated, so 2.7 reads as 2.
        int32_t count = countValue.Kind() == VALUE_REAL && countValue.real > 0 ? int32_t(countValue.real) : 0;
        std::vector<SValue> arguments(static_cast<size_t>(count));
        for (SValue& a : arguments) DsQueue_DequeueIndex(g_ScriptCallbackQueue, &a);
        SValue result;
        // The script runs with no self or other, and its result is discarded.
        const bool ran = Script_Perform(script, nullptr, nullptr, count, &result, arguments.data());
        // On failure, the last error text is reported again, but only when it is non-empty.
        if (!ran && Code_Error_LastText() && *Code_Error_LastText()) Code_Error_Report(Code_Error_LastText(), false);
    }
}
