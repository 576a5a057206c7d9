// The platform services the runner, its built-ins and the shell call on the
// phone's behalf: the device model and system version (settings here, since
// the desktop has neither), the allowed orientations, language and region,
// the executable, bundle and save paths, the device identifier, URL opening,
// network state, the one-frame pause signal and the tilt reading. Main thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// ---- device and system -------------------------------------------------------------
struct SDeviceModel {
    const char* model;  // the system's machine text
    int32_t pixelsPerInch;
    int32_t deviceCode;
};
// The model text the device reports ("iPhone5,1" unless set; null restores it).
void IOS_SetDeviceModel(const char* model);
const char* IOS_GetDeviceModel();
// The table row of the model, null when the model is not listed.
const SDeviceModel* IOS_FindDeviceModel();
// The row's device code, 1 when the model is not listed.
int32_t IOS_GetDeviceCode();
float display_get_dpi_x_native();
float display_get_dpi_y_native();
// The system version text ("" unless set; null restores it), packed as
// major << 24 | (minor & 0xFFFF) << 12 | (patch & 0xFFF).
void IOS_SetSystemVersion(const char* version);
const char* IOS_GetSystemVersion();
double IOS_GetOSVersion();
double IOS_PackVersion(const char* version);

// ---- orientation ---------------------------------------------------------------------
// Mask bits: 1 landscape right (flipped), 2 landscape left, 4 portrait, 8 portrait
// upside down. The setter answers the new mask (15 when no flag is set) and
// raises the window-refresh request the shell serves after the next frame.
int32_t IOS_SetOrientationMask(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
int32_t IOS_GetOrientationMask();
void IOS_RequestStatusBarUpdate();
// Each answers its request and clears it.
bool IOS_TakeWindowRefreshRequest();
bool IOS_TakeStatusBarRequest();
// The status-bar orientation: 1 portrait, 2 portrait upside down, 3 landscape
// right, 4 landscape left (the shell sets it from its window's shape).
void IOS_SetStatusBarOrientation(int32_t orientation);
int32_t IOS_GetStatusBarOrientation();
// display_landscape 0, display_portrait 1, display_landscape_flipped 2,
// display_portrait_flipped 3; -1 for an unknown status-bar orientation.
int32_t IOS_GetDisplayOrientation();
// The window's allowed interface orientations for a mask (portrait 2, upside
// down 4, landscape right 8, landscape left 16), and whether the window may
// turn to an interface orientation (1 portrait, 2 upside down, 3 landscape
// right, 4 landscape left; any other: yes).
int32_t IOS_SupportedInterfaceOrientations(int32_t mask);
bool IOS_ShouldAutorotateTo(int32_t mask, int32_t orientation);
// The orientation fix the shell applies after a frame: the status-bar
// orientation when allowed, else the first allowed of 4, 3, 1, 2.
int32_t IOS_FixedOrientation(int32_t mask, int32_t statusBar);

// ---- text fields -------------------------------------------------------------------
// An edited text field in the lower part of the screen moves the view up, out
// of the keyboard's way, by at most 162 points; a field in the top fifth does
// not move it. Rectangles in points, window coordinates.
struct SIOSRect {
    float x = 0, y = 0, width = 0, height = 0;
};
// Keeps the view's frame and the field's rectangle, then moves the view.
void IOS_TextFieldDidBeginEditing(const SIOSRect& viewFrame, const SIOSRect& viewInWindow, const SIOSRect& field);
// Moves the view back to the frame it had before the field moved it.
void IOS_TextFieldDidEndEditing();
bool IOS_InTextField();
// The move for the field being edited (again when the window turns): the
// distance, and the frame the view goes to (by the status-bar orientation on
// systems before version 8, always up from 8 on).
void IOS_TextFieldAnimate(const SIOSRect& viewInWindow);
double IOS_TextFieldAnimatedDistance();
// The shell's view mover (null: nothing moves, as on the desktop): the frame
// to animate to from the current state, over the duration in seconds.
extern void (*g_pIOSMoveView)(const SIOSRect& frame, float seconds);

// The home-indicator flag ("iosHomeIndicatorDefer"): the system's edge
// gestures wait for a second swipe. Desktops have none; the flag is kept.
void IOS_SetHomeIndicatorDefer(bool defer);
bool IOS_HomeIndicatorDefer();
// Sent at the end of every game load; this platform has no push notifications.
void IOS_SetupPushNotifications();
// The game loader's call at the end of every load, found or not, just before
// the push set-up: answers the name unchanged. Nothing else here waits on a
// load; the name is kept ("" before the first load) for whoever asks.
const char* IOS_GameLoadedHook(const char* name);
const std::string& IOS_LoadedGameName();

// ---- audio capture and player photos ---------------------------------------------------
// Audio capture asks for playing and recording at once before it opens a
// device, and a non-zero answer (an error code) stops it. A computer records
// while it plays with no such request: 0, unless the shell or a test puts its
// own request in place (null restores it).
using AudioCategoryRequest = int32_t (*)();
void IOS_SetAudioCategoryRequest(AudioCategoryRequest request);
int32_t IOS_SetPlayAndRecordCategory();
// Draws a picture of width x height pixels (8-bit RGBA, rows top first, alpha
// not premultiplied) into a new buffer of width x 4 x height bytes with the
// alpha premultiplied, and gives its size; the caller frees it (VN_Free).
// Null with sizes 0 for an empty picture or one larger than any texture.
uint8_t* IOS_ImageToRGBA(const uint8_t* rgba, int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight);
// The launch splash's time in microseconds, kept for the shell: 500000 unless
// "options.ini" gives "SplashTime" of section "tvOS" or, above it,
// "iosSplashTime" of section "iOS" (whole seconds). The shell's start-up shows
// the splash for one refresh and does not wait on it.
extern int64_t Shell_SplashTime;

// ---- the application's configuration ------------------------------------------------------
// The desktop's stand-in for the application's property list: keys the shell
// (or a test) sets; a null value removes the key.
void IOS_SetBundleOption(const char* key, const char* value);
// The configured value when present and not empty; else, once the runner's
// options are loaded, the key of section "iOS" of "options.ini" with one pair
// of surrounding double quotes removed; else the configured value (empty) or
// null. The text lives until the next call.
const char* IOS_GetBundleOption(const char* key);

// ---- language and region -------------------------------------------------------------
// From $LANG ("pt_BR.UTF-8" gives "pt" and "BR"; "C", "POSIX" or an unreadable
// value give "en" and "unknown"); computed on the first request and kept.
const char* IOS_GetLanguage();
const char* IOS_GetRegion();
void IOS_ForgetLocale();  // the next request computes them again

// ---- paths ----------------------------------------------------------------------------
// The executable's path (at most 2047 bytes), computed once.
const char* IOS_GetExecutablePath();
// The bundle and save directories ending in '/', kept in fixed buffers; null
// when a directory does not fit them.
const char* IOS_GetBundleDirectory();
const char* IOS_GetSaveDirectory();
char* IOS_GetCurrentDirectory();  // a tracked copy; the caller frees it
bool IOS_DirectoryExists(const char* path);
// A name beginning with '/' as it is, any other inside the bundle directory;
// "." and ".." parts resolved. At most size - 1 bytes and a NUL; 0, or -1 with
// an empty text when the path does not fit.
int IOS_MakeBundlePath(const char* name, char* out, size_t size);
// Frees the tracked text in *field and stores a tracked copy of the text
// without its leading and trailing blanks (unsigned bytes up to 0x20, so
// UTF-8 sequences stay whole); a null text leaves the field null.
void String_SetTrimmed(char** field, const char* text);
void IOS_DebugLog(const char* text);
void* IOS_ShutdownHook(void* pointer);

// ---- device identifier ------------------------------------------------------------------
// SHA-1 (hex) of the machine id and an application constant; without a machine
// id, a random id made once and kept in the save directory. malloc'ed text.
char* IOS_GetDeviceIdentifier();
// A tracked copy (String_Dup) of the identifier.
void IOS_GetDeviceId(char** out);
// The identifier as a text: what device-bound data (the secure map save) is
// tied to.
std::string Platform_GetDeviceID();
// Where the machine id is read ("/etc/machine-id" unless set; tests set it).
void IOS_SetMachineIdPath(const char* path);

// ---- URLs, system events, network ------------------------------------------------------------
// Opens the URL with the desktop's opener ("xdg-open", started directly, never
// through a shell); tests put a recorder in its place (null restores it).
using UrlOpener = bool (*)(const char* url);
void IOS_SetUrlOpener(UrlOpener opener);
bool IOS_OpenURL(const char* url);
// Collects the openers that have ended (called every frame).
void IOS_CollectOpeners();
// Posts the ds_map as a system asynchronous event (Other 75) of the next step.
void IOS_PostSystemEvent(int32_t map);
// True when a non-loopback interface carries the default route (read from the
// kernel's routing table; no host is contacted).
bool NetAvailability_IsInternetAvailable();
// The routing table that is read ("/proc/net/route" unless set).
void NetAvailability_SetRouteTable(const char* path);

// ---- the rating alert ---------------------------------------------------------------------
// A computer has no store review prompt, so a rating request is always asked
// in the platform's alert: no title, the text with every '#' made a line
// break, the no text as its cancel button (0) and the yes text as its other
// button (1). The shell presents it and answers later; the store URL is kept
// until then and opens only when button 1 is pressed. Button 0 keeps it (a
// later request replaces it); a dialog closed without a button (-1) opens nothing.
struct SRatingAlert {
    std::string message, cancelButton, otherButton;
};
using RatingAlertPresenter = void (*)(const SRatingAlert& alert);
void IOS_SetRatingAlertPresenter(RatingAlertPresenter presenter);
void IOS_LeaveRating(const char* text, const char* yesText, const char* noText, const char* storeUrl);
void IOS_RatingAlertAnswered(int32_t button);
// The kept store URL, "" for none.
const std::string& IOS_PendingRatingURL();

// ---- pause signal and tilt ------------------------------------------------------------
// A pause (the application lost focus) becomes one frame of os_is_paused.
void Platform_RegisterPauseEvent();
bool Platform_IsPaused();
// The per-frame update: a registered pause sets paused, else paused clears.
void Platform_UpdatePauseEvent();
// The last tilt reading (x, y, z), 0 until the first.
extern float IOS_Tilt[3];

// Every value above back to its start (a new process, or a test).
void IOS_Reset();
