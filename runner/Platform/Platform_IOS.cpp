#include "Platform/Platform_IOS.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Code/Code_String.h"
#include "Base/IniFile.h"
#include "Base/LoadSave_File.h"
#include "Devize/Devize_Load.h"
#include "Devize/Vornic.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Async.h"
#include "Support/Support_Digest.h"
#include "Support/Support_HttpJobs.h"

// Passed to posix_spawnp so the opener starts with this process's environment.
extern char** environ;

namespace {

// The device-model table, searched from the first row.
const SDeviceModel kDeviceModels[] = {
    {"iPhone1,1", 163, 0},   {"iPhone1,2", 163, 0},   {"iPhone2,1", 163, 0},   {"iPhone3,1", 326, 1},
    {"iPhone3,2", 326, 1},   {"iPhone3,3", 326, 1},   {"iPhone4,1", 326, 1},   {"iPhone5,1", 326, 4},
    {"iPhone5,2", 326, 4},   {"iPhone5,3", 326, 4},   {"iPhone5,4", 326, 4},   {"iPhone6,1", 326, 4},
    {"iPhone6,2", 326, 4},   {"iPhone7,2", 401, 5},   {"iPhone7,1", 401, 6},   {"iPhone8,1", 326, 7},
    {"iPhone8,2", 401, 8},   {"iPhone8,4", 326, 13},  {"iPhone9,1", 326, 9},   {"iPhone9,2", 401, 10},
    {"iPhone9,3", 326, 9},   {"iPhone9,4", 401, 10},  {"iPhone10,1", 326, 11}, {"iPhone10,2", 401, 12},
    {"iPhone10,4", 326, 11}, {"iPhone10,5", 401, 12}, {"iPhone10,3", 458, 14}, {"iPhone10,6", 458, 14},
    {"iPhone11,2", 458, 15}, {"iPhone11,6", 458, 17}, {"iPhone11,8", 326, 16}, {"iPod1,1", 163, 0},
    {"iPod2,1", 163, 0},     {"iPod3,1", 163, 0},     {"iPod4,1", 326, 1},     {"iPod5,1", 326, 1},
    {"iPod7,1", 326, 1},     {"iPad1,1", 132, 2},     {"iPad2,1", 132, 2},     {"iPad2,2", 132, 2},
    {"iPad2,3", 132, 2},     {"iPad2,4", 132, 2},     {"iPad2,5", 163, 2},     {"iPad2,6", 163, 2},
    {"iPad2,7", 163, 2},     {"iPad3,1", 264, 3},     {"iPad3,2", 264, 3},     {"iPad3,3", 264, 3},
    {"iPad3,4", 264, 3},     {"iPad3,5", 264, 3},     {"iPad3,6", 264, 3},     {"iPad4,1", 264, 3},
    {"iPad4,2", 264, 3},     {"iPad4,3", 264, 3},     {"iPad4,4", 326, 3},     {"iPad4,5", 326, 3},
    {"iPad4,6", 326, 3},     {"iPad4,7", 326, 3},     {"iPad4,8", 326, 3},     {"iPad4,9", 326, 3},
    {"iPad5,1", 326, 3},     {"iPad5,2", 326, 3},     {"iPad5,3", 264, 3},     {"iPad5,4", 264, 3},
    {"iPad6,3", 264, 3},     {"iPad6,4", 264, 3},     {"iPad6,7", 264, 3},     {"iPad6,8", 264, 3},
    {"iPad6,11", 264, 3},    {"iPad6,12", 264, 3},    {"iPad7,1", 264, 3},     {"iPad7,2", 264, 3},
    {"iPad7,3", 264, 3},     {"iPad7,4", 264, 3},     {"iPad7,5", 264, 3},     {"iPad7,6", 264, 3},
    {"iPad8,1", 264, 3},     {"iPad8,2", 264, 3},     {"iPad8,3", 264, 3},     {"iPad8,4", 264, 3},
    {"iPad8,5", 264, 3},     {"iPad8,6", 264, 3},     {"iPad8,7", 264, 3},     {"iPad8,8", 264, 3},
    {"AppleTV2,1", 163, 2},  {"AppleTV3,1", 163, 2},  {"AppleTV3,2", 163, 2},  {"AppleTV5,3", 163, 2},
    {"AppleTV6,2", 264, 3},  {"i386", 163, 18},       {"x86_64", 163, 18},
};
// Adding or removing a row means updating the count here as well.
static_assert(sizeof kDeviceModels / sizeof kDeviceModels[0] == 91, "the device table has 91 rows");

// This model is listed in the table, so by default IOS_FindDeviceModel finds a row: 326 pixels per
// inch and device code 4. IOS_SetDeviceModel(null) restores it.
constexpr const char* kDefaultModel = "iPhone5,1";  // a 320 x 568 point phone, device code 4
// Sizes the executable, bundle and save buffers and the getcwd buffer, so a path may have at most
// 2047 bytes plus its NUL.
constexpr size_t kPathBuffer = 2048;
// Mixed into the machine id so the identifier names this application, not the machine.
constexpr const char* kApplicationConstant = "vornic-device-id";

// Each initialiser here is also the value IOS_Reset restores, because it assigns a
// default-constructed record. Mask 15 allows all four orientations, and status bar 1 is portrait.
struct SPlatformState {
    std::string model = kDefaultModel;
    std::string version;
    int32_t orientationMask = 15;
    bool windowRefresh = false, statusBarUpdate = false;
    int32_t statusBar = 1;
    bool localeKnown = false;
    std::string language, region;
    // An empty first byte means "not computed yet", so a failed readlink is tried again on the
    // next call.
    char executable[kPathBuffer] = {};
    char bundle[kPathBuffer] = {};
    char save[kPathBuffer] = {};
    std::string machineIdPath = "/etc/machine-id";
    std::string routeTable = "/proc/net/route";
    UrlOpener opener = nullptr;
    bool pauseRegistered = false, paused = false;
    bool homeIndicatorDefer = false;
    std::map<std::string, std::string> bundleOptions;
    RatingAlertPresenter ratingPresenter = nullptr;
    std::string ratingUrl;  // kept while a rating alert may still answer
    std::string bundleOption;  // the text IOS_GetBundleOption answered last
    std::string loadedGame;
    AudioCategoryRequest audioCategory = nullptr;
};
SPlatformState s_platform;

// Copies text into a fixed buffer; false (and an empty buffer) when it does not fit.
bool CopyBounded(char* out, size_t size, const std::string& text) {
    // A size of 0 writes nothing. A text fits when its length is at most size - 1: with size 4,
    // "abc" is copied and "abcd" fails with an empty buffer.
    if (size == 0) return false;
    if (text.size() >= size) {
        out[0] = '\0';
        return false;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// "." and ".." parts of an absolute or relative path resolved, doubled '/' folded.
std::string Standardise(const std::string& path) {
    // "/a/./b//../c" gives "/a/c", and "../x/.." gives "..". A trailing '/' is dropped, and an
    // empty path stays "".
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::stringstream stream(path);
    for (std::string part; std::getline(stream, part, '/');) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root of an absolute path a ".." is dropped ("/../a" gives "/a"). In a
            // relative path it is kept when nothing before it can be removed.
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) result += (i ? "/" : "") + parts[i];
    return result;
}

std::vector<pid_t> s_openers;  // started openers not yet collected

bool SpawnOpener(const char* url) {
    // Started directly with its argument vector: the URL is never seen by a shell.
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH. On failure false is returned and no pid is recorded.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The frame does not wait for the opener; the per-frame step collects it.
    s_openers.push_back(pid);
    return true;
}

// The flag is set before parsing, so every early return leaves the defaults "en" and "unknown" in
// place until IOS_ForgetLocale.
void ComputeLocale() {
    if (s_platform.localeKnown) return;
    s_platform.localeKnown = true;
    s_platform.language = "en";
    s_platform.region = "unknown";
    const char* lang = getenv("LANG");
    if (!lang) return;
    // At most 64 bytes of the variable are read.
    const std::string text(lang, strnlen(lang, 64));
    // The codeset and modifier are cut off: "pt_BR.UTF-8" becomes "pt_BR". When neither mark is
    // present, npos keeps the whole text.
    const size_t end = text.find_first_of(".@");
    const std::string locale = text.substr(0, end);
    // "C", "POSIX" and texts shorter than two characters keep the defaults, as do texts whose
    // first two characters are not letters.
    if (locale.size() < 2 || locale == "C" || locale == "POSIX") return;
    for (size_t i = 0; i < 2; ++i)
        if (!isalpha(static_cast<unsigned char>(locale[i]))) return;
    // The language is taken as written, with no case change. "de" alone gives "de" with region
    // "unknown", and "en_" also leaves the region "unknown".
    s_platform.language = locale.substr(0, 2);
    const size_t underscore = locale.find('_');
    if (underscore != std::string::npos && locale.size() > underscore + 1) s_platform.region = locale.substr(underscore + 1);
}

// A missing or empty file gives an empty string.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// System event jobs: complete at once, posting their map as Other 75.
int32_t PostSystemEvent(HTTP_REQ_CONTEXT*, void* data, int32_t* asyncLoad) {
    *asyncLoad = int32_t(reinterpret_cast<intptr_t>(data));
    // The map id travels inside the pointer value, packed by IOS_PostSystemEvent, so there is
    // nothing to free.
    return ASYNC_SYSTEM_EVENT;
}

}  // namespace

// ---- device and system -----------------------------------------------------------------

void IOS_SetDeviceModel(const char* model) { s_platform.model = model ? model : kDefaultModel; }
const char* IOS_GetDeviceModel() { return s_platform.model.c_str(); }

// A linear search with exact text comparison; the first matching row wins.
const SDeviceModel* IOS_FindDeviceModel() {
    for (const SDeviceModel& row : kDeviceModels)
        if (s_platform.model == row.model) return &row;
    return nullptr;
}

int32_t IOS_GetDeviceCode() {
    const SDeviceModel* row = IOS_FindDeviceModel();
    return row ? row->deviceCode : 1;
}

// The fallback line only runs for an unlisted model. Its device code is then 1, which is odd, so
// it answers 326.
float display_get_dpi_x_native() {
    if (const SDeviceModel* row = IOS_FindDeviceModel()) return float(row->pixelsPerInch);
    return (IOS_GetDeviceCode() & 1) ? 326.0f : 163.0f;
}
float display_get_dpi_y_native() { return display_get_dpi_x_native(); }

void IOS_SetSystemVersion(const char* version) { s_platform.version = version ? version : ""; }
const char* IOS_GetSystemVersion() { return s_platform.version.c_str(); }

// Only the first three dot-separated parts count. Example: "12.4.1" gives 12 × 16777216 + 4 × 4096
// + 1 = 201342977. A null or empty text gives 0.
double IOS_PackVersion(const char* version) {
    int64_t parts[3] = {};
    const char* p = version ? version : "";
    for (int i = 0; i < 3 && *p; ++i) {
        const char* dot = strchr(p, '.');
        const std::string part = dot ? std::string(p, size_t(dot - p)) : std::string(p);
        const double value = strtod(part.c_str(), nullptr);
        // strtod reads each part, so a non-numeric part is 0. The range test keeps NaN and values
        // too large for int64 out of the conversion.
        parts[i] = (value == value && value > -1e15 && value < 1e15) ? int64_t(value) : 0;
        if (!dot) break;
        p = dot + 1;
    }
    return double(parts[0]) * 16777216.0 + double(parts[1] & 0xFFFF) * 4096.0 + double(parts[2] & 0xFFF);
}

double IOS_GetOSVersion() { return IOS_PackVersion(s_platform.version.c_str()); }

// ---- orientation -------------------------------------------------------------------------

int32_t IOS_SetOrientationMask(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped) {
    // Landscape and portrait give 2 | 4 = 6.
    int32_t mask = (landscape ? 2 : 0) | (portrait ? 4 : 0) | (landscapeFlipped ? 1 : 0) | (portraitFlipped ? 8 : 0);
    if (mask == 0) mask = 15;
    s_platform.orientationMask = mask;
    s_platform.windowRefresh = true;
    return mask;
}

int32_t IOS_GetOrientationMask() { return s_platform.orientationMask; }
void IOS_RequestStatusBarUpdate() { s_platform.statusBarUpdate = true; }

// Answers whether the flag was raised since the last take and clears it, so each request is served
// once.
bool IOS_TakeWindowRefreshRequest() {
    const bool raised = s_platform.windowRefresh;
    s_platform.windowRefresh = false;
    return raised;
}

bool IOS_TakeStatusBarRequest() {
    const bool raised = s_platform.statusBarUpdate;
    s_platform.statusBarUpdate = false;
    return raised;
}

void IOS_SetStatusBarOrientation(int32_t orientation) { s_platform.statusBar = orientation; }
int32_t IOS_GetStatusBarOrientation() { return s_platform.statusBar; }

// Turns the status-bar numbering into the runner's display constants, which the header lists.
int32_t IOS_GetDisplayOrientation() {
    switch (s_platform.statusBar) {
        case 1: return 1;  // portrait
        case 2: return 3;  // portrait upside down
        case 3: return 2;  // landscape right
        case 4: return 0;  // landscape left
        default: return -1;
    }
}

// Mask 6 (landscape left and portrait) gives 16 | 2 = 18.
int32_t IOS_SupportedInterfaceOrientations(int32_t mask) {
    return ((mask & 1) ? 8 : 0) | ((mask & 2) ? 16 : 0) | ((mask & 4) ? 2 : 0) | ((mask & 8) ? 4 : 0);
}

// ---- text fields -------------------------------------------------------------------

void (*g_pIOSMoveView)(const SIOSRect& frame, float seconds) = nullptr;

namespace {
// Records the frame to restore, the edited field's rectangle and the last view rectangle, so a
// rotation can redo the move.
struct STextFieldState {
    double animatedDistance = 0;
    SIOSRect originalFrame;
    SIOSRect fieldRect;
    SIOSRect view;  // the view in window coordinates at the last move
    bool inTextField = false;
};
STextFieldState s_textField;
constexpr float kTextFieldSeconds = 0.3f;
constexpr double kTextFieldMaxMove = 162;
}  // namespace

// The frame and field are stored before the move, because IOS_TextFieldAnimate reads both.
void IOS_TextFieldDidBeginEditing(const SIOSRect& viewFrame, const SIOSRect& viewInWindow, const SIOSRect& field) {
    s_textField.originalFrame = viewFrame;
    s_textField.fieldRect = field;
    s_textField.inTextField = true;
    IOS_TextFieldAnimate(viewInWindow);
}

// Returns to the frame kept at the start of editing, whatever moves happened since.
void IOS_TextFieldDidEndEditing() {
    s_textField.inTextField = false;
    if (g_pIOSMoveView) g_pIOSMoveView(s_textField.originalFrame, kTextFieldSeconds);
}

bool IOS_InTextField() { return s_textField.inTextField; }
double IOS_TextFieldAnimatedDistance() { return s_textField.animatedDistance; }

void IOS_TextFieldAnimate(const SIOSRect& v) {
    s_textField.view = v;
    const SIOSRect& t = s_textField.fieldRect;
    // This is the field centre's position inside the band from 20% to 80% of the view height.
    // Example: with the view at y 0 and height 500, a field at y 200 and height 40 gives (220 -
    // 100) / 300 = 0.4, so the move is floor(64.8) = 64. A field at y 400 gives a fraction above
    // 1, so the move is 162.
    double fraction = (double(t.y) + 0.5 * t.height - v.y - 0.2 * v.height) / (0.6 * v.height);
    if (!(fraction >= 0)) fraction = 0;  // below 0, or not a number (a view of no height)
    if (fraction > 1) fraction = 1;
    const double d = std::floor(fraction * kTextFieldMaxMove);
    s_textField.animatedDistance = d;
    SIOSRect frame = s_textField.originalFrame;
    const char* version = IOS_GetSystemVersion();
    // An unset version reads as major 0 and takes the orientation-based path.
    const int major = version ? atoi(version) : 0;
    if (major >= 8) {
        frame.y -= float(d);
    } else {
        // Status bar 3, and any unknown value, move the frame right.
        switch (IOS_GetStatusBarOrientation()) {
            case 1: frame.y -= float(d); break;
            case 2: frame.y += float(d); break;
            case 4: frame.x -= float(d); break;
            default: frame.x += float(d); break;
        }
    }
    if (g_pIOSMoveView) g_pIOSMoveView(frame, kTextFieldSeconds);
}

bool IOS_ShouldAutorotateTo(int32_t mask, int32_t orientation) {
    // The move is redone with the view rectangle of the last move.
    if (s_textField.inTextField) IOS_TextFieldAnimate(s_textField.view);  // the field keeps clear of the keyboard
    // Maps an interface orientation, 1 to 4, to its mask bit: portrait 4, upside down 8, landscape
    // right 1, landscape left 2. Index 0 is unused.
    static const int32_t kBit[5] = {0, 4, 8, 1, 2};
    if (orientation < 1 || orientation > 4) return true;
    return (mask & kBit[orientation]) != 0;
}

// Example: mask 5 (bits 1 and 4) with status bar 4 is not allowed, because 4 needs bit 2, so the
// answer is 3. A mask of 0 answers the status bar unchanged.
int32_t IOS_FixedOrientation(int32_t mask, int32_t statusBar) {
    const bool allowed = (statusBar == 3 && (mask & 1)) || (statusBar == 4 && (mask & 2)) ||
                         (statusBar == 1 && (mask & 4)) || (statusBar == 2 && (mask & 8));
    if (allowed) return statusBar;
    if (mask & 2) return 4;
    if (mask & 1) return 3;
    if (mask & 4) return 1;
    if (mask & 8) return 2;
    return statusBar;
}

void IOS_SetHomeIndicatorDefer(bool defer) { s_platform.homeIndicatorDefer = defer; }
bool IOS_HomeIndicatorDefer() { return s_platform.homeIndicatorDefer; }
// Microseconds, with 500000 as the start value.
int64_t Shell_SplashTime = 500000;

void IOS_SetupPushNotifications() { g_pDebugConsole->Output("Push notifications disabled.\n"); }

// Keeps a copy of the name, "" for null, and returns the caller's pointer unchanged.
const char* IOS_GameLoadedHook(const char* name) {
    s_platform.loadedGame = name ? name : "";
    return name;
}
const std::string& IOS_LoadedGameName() { return s_platform.loadedGame; }

// ---- audio capture and player photos -------------------------------------------------------

void IOS_SetAudioCategoryRequest(AudioCategoryRequest request) { s_platform.audioCategory = request; }
// Answers 0 while no request is installed.
int32_t IOS_SetPlayAndRecordCategory() { return s_platform.audioCategory ? s_platform.audioCategory() : 0; }

uint8_t* IOS_ImageToRGBA(const uint8_t* rgba, int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight) {
    // The largest side a texture, and so a sprite made of the picture, may have.
    constexpr int32_t kLargestSide = 8192;
    *outWidth = *outHeight = 0;
    // The 8192 cap keeps a buffer at or under 256 MiB. The size is computed in size_t, so the
    // multiplication does not overflow int32.
    if (!rgba || width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) return nullptr;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // A tracked allocation, so the caller frees it with VN_Free.
    auto* out = static_cast<uint8_t*>(VN_Alloc(bytes));
    if (!out) return nullptr;
    for (size_t i = 0; i < bytes; i += 4) {
        const uint32_t alpha = rgba[i + 3];
        // Premultiplication rounded to nearest: colour 200 with alpha 128 gives (25600 + 127) /
        // 255 = 100. Alpha 255 keeps the colour, and alpha 0 makes it 0.
        for (size_t c = 0; c < 3; ++c) out[i + c] = uint8_t((rgba[i + c] * alpha + 127) / 255);
        out[i + 3] = uint8_t(alpha);
    }
    *outWidth = width;
    *outHeight = height;
    return out;
}

// ---- language and region -----------------------------------------------------------------

const char* IOS_GetLanguage() {
    ComputeLocale();
    return s_platform.language.c_str();
}

const char* IOS_GetRegion() {
    ComputeLocale();
    return s_platform.region.c_str();
}

void IOS_ForgetLocale() { s_platform.localeKnown = false; }

// ---- paths ------------------------------------------------------------------------------

const char* IOS_GetExecutablePath() {
    if (!s_platform.executable[0]) {
        // One byte is held back, because readlink does not terminate what it writes. A failure
        // returns -1, which stores an empty text.
        const ssize_t n = readlink("/proc/self/exe", s_platform.executable, kPathBuffer - 1);
        s_platform.executable[n > 0 ? n : 0] = '\0';
    }
    return s_platform.executable;
}

const char* IOS_GetBundleDirectory() {
    // The runner keeps the shell's folders and, after a launch, the launched
    // game's folder; the buffers bound what a caller may copy from.
    const bool bundle = CopyBounded(s_platform.bundle, kPathBuffer, GetBundleDirectory());
    const bool save = CopyBounded(s_platform.save, kPathBuffer, GetSaveDirectory());
    // Both must fit: the save path is only valid when this call succeeded.
    if (!bundle || !save) {
        g_pDebugConsole->Output("Path error attempting to set save pre pend.\n");
        return nullptr;
    }
    return s_platform.bundle;
}

// Answers the save buffer only after a full refresh of both paths succeeds.
const char* IOS_GetSaveDirectory() { return IOS_GetBundleDirectory() ? s_platform.save : nullptr; }

char* IOS_GetCurrentDirectory() {
    char buffer[kPathBuffer];
    // A failing getcwd gives a tracked copy of "".
    return String_Dup(getcwd(buffer, sizeof buffer) ? buffer : "");
}

bool IOS_DirectoryExists(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Null name gives -1 with an empty out. A relative name is appended straight to the bundle text,
// which ends in '/', then resolved: "/b/" with "x/../y.dat" gives "/b/y.dat".
int IOS_MakeBundlePath(const char* name, char* out, size_t size) {
    if (!out || size == 0) return -1;
    out[0] = '\0';
    if (!name) return -1;
    std::string path;
    if (name[0] == '/') {
        path = name;
    } else {
        const char* bundle = IOS_GetBundleDirectory();
        if (!bundle) return -1;
        path = std::string(bundle) + name;
    }
    return CopyBounded(out, size, Standardise(path)) ? 0 : -1;
}

// The old text is freed first, so a null text leaves the field null. A text of blanks only stores
// a tracked "", not null. Example: "  hi \n" gives "hi".
void String_SetTrimmed(char** field, const char* text) {
    if (!field) return;
    VN_Free(*field);
    *field = nullptr;
    if (!text) return;
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const char* start = text;
    while (*start && blank(*start)) ++start;
    const char* end = start + strlen(start);
    while (end > start && blank(end[-1])) --end;
    *field = String_Dup(std::string(start, size_t(end - start)).c_str());
}

void IOS_DebugLog(const char* text) { fprintf(stderr, "%s", text ? text : ""); }
// Returns its argument unchanged.
void* IOS_ShutdownHook(void* pointer) { return pointer; }

// ---- device identifier ------------------------------------------------------------------

void IOS_SetMachineIdPath(const char* path) { s_platform.machineIdPath = path ? path : "/etc/machine-id"; }

char* IOS_GetDeviceIdentifier() {
    std::string id;
    const std::string machine = ReadFirstLine(s_platform.machineIdPath);
    // Only the machine id file's first line is hashed, followed by the constant.
    if (!machine.empty()) {
        SHA1Context context;
        context.Reset();
        context.Input(machine.data(), machine.size());
        context.Input(kApplicationConstant, strlen(kApplicationConstant));
        char hex[41] = "";
        // When Result reports failure, hex stays empty and the identifier is "".
        if (context.Result()) SHA1_ToHex(context, hex);
        id = hex;
    } else {
        // No machine id: a random id, made once and kept beside the saves.
        const char* save = IOS_GetSaveDirectory();
        // With a null save directory, the file name stands alone and is relative to the current
        // directory.
        const std::string file = std::string(save ? save : "") + "device-id.txt";
        id = ReadFirstLine(file);
        // A kept id of any length other than 40 is replaced; a missing file reads as empty.
        if (id.size() != 40) {
            std::random_device random;
            static const char kHex[] = "0123456789abcdef";
            id.clear();
            // Each call to the random device picks one hex digit from its low four bits.
            for (int i = 0; i < 40; ++i) id += kHex[random() & 15];
            // A failed write keeps the old file; the id holds for this run.
            const std::string line = id + '\n';
            if (!LoadSave_WriteFile(file.c_str(), line.data(), line.size()))
                g_pDebugConsole->Output("Could not write %s: %s\n", file.c_str(), strerror(errno));
        }
    }
    // Plain malloc, so callers release it with free; null when the allocation fails.
    char* text = static_cast<char*>(malloc(id.size() + 1));
    if (text) memcpy(text, id.c_str(), id.size() + 1);
    return text;
}

// Converts the identifier to a string and frees the malloc'ed original; a null identifier becomes
// "".
std::string Platform_GetDeviceID() {
    char* id = IOS_GetDeviceIdentifier();
    std::string text = id ? id : "";
    free(id);
    return text;
}

// Replaces malloc'ed text with a tracked copy, so the caller frees *out with the tracked
// allocator.
void IOS_GetDeviceId(char** out) {
    if (!out) return;
    char* id = IOS_GetDeviceIdentifier();
    *out = String_Dup(id ? id : "");
    free(id);
}

// ---- URLs, system events, network -----------------------------------------------------------

void IOS_SetUrlOpener(UrlOpener opener) { s_platform.opener = opener; }

// An installed opener replaces spawning. A null URL is refused before either runs.
bool IOS_OpenURL(const char* url) {
    if (!url) return false;
    return s_platform.opener ? s_platform.opener(url) : SpawnOpener(url);
}

void IOS_SetRatingAlertPresenter(RatingAlertPresenter presenter) { s_platform.ratingPresenter = presenter; }

void IOS_LeaveRating(const char* text, const char* yesText, const char* noText, const char* storeUrl) {
    SRatingAlert alert;
    alert.message = text ? text : "";
    for (char& c : alert.message)
        if (c == '#') c = '\n';
    alert.cancelButton = noText ? noText : "";
    alert.otherButton = yesText ? yesText : "";
    // The URL is kept even when no presenter is installed.
    s_platform.ratingUrl = storeUrl ? storeUrl : "";
    if (!s_platform.ratingPresenter) {
        g_pDebugConsole->Output("No alert to ask for a rating\n");
        return;
    }
    s_platform.ratingPresenter(alert);
}

void IOS_RatingAlertAnswered(int32_t button) {
    // Only button 1 with a kept URL opens anything.
    if (button != 1 || s_platform.ratingUrl.empty()) return;
    // The URL is moved out and the member cleared before opening, so an opener that asks for a
    // pending URL finds none.
    const std::string url = std::move(s_platform.ratingUrl);
    s_platform.ratingUrl.clear();
    IOS_OpenURL(url.c_str());
}

const std::string& IOS_PendingRatingURL() { return s_platform.ratingUrl; }

void IOS_PostSystemEvent(int32_t map) {
    // The job is created already complete, so the job list posts it without any transfer.
    auto* job = new HTTP_REQ_CONTEXT;
    job->state = HTTP_STATE_COMPLETE;
    job->post = PostSystemEvent;
    job->pData = reinterpret_cast<void*>(intptr_t(map));
    Http_AddJob(job);
}

void NetAvailability_SetRouteTable(const char* path) { s_platform.routeTable = path ? path : "/proc/net/route"; }

// Example row "eth0 00000000 0102A8C0 0003": the flags are 3, bit 1 is set, so the answer is true.
// A missing table gives false.
bool NetAvailability_IsInternetAvailable() {
    // Columns: interface, destination, gateway, flags, ...; the default route
    // has destination 0 and the up flag (1).
    std::ifstream table(s_platform.routeTable);
    std::string line;
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags;
        // Rows with fewer than four fields are skipped.
        if (!(fields >> interface >> destination >> gateway >> flags)) continue;
        if (interface == "lo" || destination != "00000000") continue;
        // The flags column is hexadecimal.
        if (strtoul(flags.c_str(), nullptr, 16) & 1u) return true;
    }
    return false;
}

// ---- pause signal and tilt ----------------------------------------------------------------

float IOS_Tilt[3] = {};

void Platform_RegisterPauseEvent() { s_platform.pauseRegistered = true; }
bool Platform_IsPaused() { return s_platform.paused; }

void IOS_CollectOpeners() {
    for (size_t i = 0; i < s_openers.size();) {
        int status = 0;
        // A nonzero answer, either the ended pid or -1 for an error, drops the entry. It is
        // replaced by the last one without advancing, so that entry is checked next.
        if (waitpid(s_openers[i], &status, WNOHANG) != 0) {
            s_openers[i] = s_openers.back();
            s_openers.pop_back();
        } else {
            ++i;
        }
    }
}

// The pause lasts exactly one frame. The update after a registration sets paused, and the update
// after that clears it, unless a new registration came in between.
void Platform_UpdatePauseEvent() {
    if (s_platform.pauseRegistered) {
        g_pDebugConsole->Output("Pause event has been registered for this frame\n");
        s_platform.paused = true;
        s_platform.pauseRegistered = false;
    } else if (s_platform.paused) {
        g_pDebugConsole->Output("Pause event has been unregistered\n");
        s_platform.paused = false;
    }
}

void IOS_SetBundleOption(const char* key, const char* value) {
    if (!key) return;
    // A null value erases the key.
    if (value) s_platform.bundleOptions[key] = value;
    else s_platform.bundleOptions.erase(key);
}

const char* IOS_GetBundleOption(const char* key) {
    if (!key) return nullptr;
    const auto it = s_platform.bundleOptions.find(key);
    // A non-empty configured value wins; the pointer into the map stays valid until that key
    // changes.
    if (it != s_platform.bundleOptions.end() && !it->second.empty()) return it->second.c_str();
    IniFile* ini = RunnerLoadGame_Options();
    const char* value = ini ? ini->FindKey("iOS", key) : nullptr;
    // Nothing in the options: a configured empty value is answered as "", otherwise null.
    if (!value) return it != s_platform.bundleOptions.end() ? it->second.c_str() : nullptr;
    std::string text = value;
    // One pair of surrounding quotes is removed: "\"abc\"" gives abc, while a lone '"' stays as it
    // is.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    s_platform.bundleOption = text;
    return s_platform.bundleOption.c_str();
}

// Only s_platform and the tilt are restored. The text-field record, the opener list and the view
// mover are held outside s_platform and keep their values.
void IOS_Reset() {
    s_platform = SPlatformState{};
    IOS_Tilt[0] = IOS_Tilt[1] = IOS_Tilt[2] = 0.0f;
}
