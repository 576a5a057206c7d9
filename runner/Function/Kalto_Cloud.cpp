// The platform group's data built-ins: cloud saving (no cloud store here: the
// requests are numbered and handed to a layer that does nothing), base64 of
// strings, and analytics events (logged, as no analytics client is linked).
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Base/Base64.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Kalto_Functions.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// ---- the platform layers (empty here) -------------------------------------------------------

using CloudCompletion = int32_t (*)(int32_t id, int32_t status, const char* buffer, int32_t size, int32_t offset,
                                    int32_t* map);
// The three cloud entry points accept their arguments and do nothing, so the completion callback
// handed to them is never called from here.
void IOS_CloudFileSave(const char*, const char*, CloudCompletion) {}
void IOS_CloudStringSave(const char*, const char*, CloudCompletion) {}
void IOS_CloudSynchronise(CloudCompletion) {}

// Analytics events end up only on the debug console, one line per event.
void IOS_AnalyticsEvent(const char* name) { g_pDebugConsole->Output("analytics event: %s\n", name); }
// Each pair is appended as " key=value", with the value formatted by std::to_string. For example,
// name "level" with the pair ("score", 12) prints "analytics event: level score=12.000000".
void IOS_AnalyticsEventExt(const char* name, const std::vector<std::pair<std::string, double>>& pairs) {
    std::string text;
    for (const auto& [key, value] : pairs) text += " " + key + "=" + std::to_string(value);
    g_pDebugConsole->Output("analytics event: %s%s\n", name, text.c_str());
}

// ---- cloud -----------------------------------------------------------------------------------

bool CloudArgumentsFit(int argc, const SValue* args) {
    // Both save routines take exactly two arguments; any other count reports an error, and the
    // caller returns with its result still 0.
    if (argc != 2) {
        Code_Error_Report("Illegal argument count", false);
        return false;
    }
    if (args[0].Kind() != VALUE_STRING && args[1].Kind() != VALUE_STRING) {
        Code_Error_Report("Illegal argument type", false);
        return false;
    }
    return true;
}

// Answers 0 on every rejection. On success it answers the job id taken just before the platform
// call, so a script can match it against the id in a later async map.
KALTO_ROUTINE(F_CloudFileSave) {
    result.SetReal(0);
    if (!CloudArgumentsFit(argc, args)) return;
    const char* name = KLGS(args, 0);
    // A path the rules cannot build counts as not found.
    std::string path;
    // The save area is checked before the bundle, so a saved file hides a bundled file of the same
    // name.
    if (LoadSave_SaveFileExists(name)) path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name)) path = LoadSave_BundlePath(name);
    if (path.empty()) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    size_t size = 0;
    uint8_t* content = LoadSave_ReadFile(path.c_str(), &size);  // ends in a zero byte
    if (!content) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    // The id comes from the HTTP job counter, so cloud and HTTP requests draw from one numbering.
    const int32_t id = Http_NextJobId();
    IOS_CloudFileSave(reinterpret_cast<const char*>(content), KLGS(args, 1), CloudFuncAsync);
    result.SetReal(id);
    // The file buffer belongs to this routine and is released once the platform call has returned.
    VN_Free(content);
}

KALTO_ROUTINE(F_CloudStringSave) {
    result.SetReal(0);
    if (!CloudArgumentsFit(argc, args)) return;
    const int32_t id = Http_NextJobId();
    IOS_CloudStringSave(KLGS(args, 0), KLGS(args, 1), CloudFuncAsync);
    result.SetReal(id);
}

KALTO_ROUTINE(F_CloudSynchronise) {
    (void)argc, (void)args;
    // Unlike the two save routines, there is no argument check and no 0 default: the result is
    // always the new job id.
    const int32_t id = Http_NextJobId();
    IOS_CloudSynchronise(CloudFuncAsync);
    result.SetReal(id);
}

// ---- base64 ------------------------------------------------------------------------------------

KALTO_ROUTINE(F_Base64Encode) {
    (void)argc;
    const char* text = KLGS(args, 0);
    const size_t length = strlen(text);
    // Base64 writes 4 characters for every 3 input bytes. The +4 covers rounding and padding, and
    // the zero fill ends the string. For example, "abcd" (4 bytes) gets a 4*4/3+4+1 = 10 byte
    // buffer; its 8-character encoding "YWJjZA==" leaves the last bytes 0.
    std::vector<char> out(length * 4 / 3 + 4 + 1, 0);
    Base64Encode(text, length, out.data());
    result.SetString(out.data());
}

KALTO_ROUTINE(F_Base64Decode) {
    (void)argc;
    const char* text = KLGS(args, 0);
    // Zeroed, one byte kept past what the decoder may write: the result ends
    // at the first zero byte, decoded or not.
    std::vector<uint8_t> out(strlen(text) * 3 / 4 + 4, 0);
    // For example, "YWJj" (4 characters) gets a 4*3/4+4 = 7 byte buffer with a limit of 6. The
    // decoded "abc" fills 3 bytes, and the zeros after it end the string.
    Base64Decode(text, int32_t(out.size() - 1), out.data(), false);
    result.SetString(reinterpret_cast<const char*>(out.data()));
}

// ---- analytics -----------------------------------------------------------------------------------

KALTO_ROUTINE(F_AnalyticsEvent) {
    (void)result, (void)argc;
    IOS_AnalyticsEvent(KLGS(args, 0));
}

KALTO_ROUTINE(F_AnalyticsEventExt) {
    (void)result;
    // With no arguments there is no event name, so nothing is logged and no error is shown.
    if (argc < 1) return;
    std::vector<std::pair<std::string, double>> pairs;
    bool malformed = false;
    // Arguments after the name are read as (string, real) pairs. For example, argc 4 reads
    // arguments 1 and 2 as a pair and ignores argument 3.
    for (int i = 1; i + 1 < argc; i += 2) {  // an odd last argument is ignored
        // A bad pair is skipped, but any bad pair drops the whole event with the error below, so a
        // partly valid call logs nothing.
        if (args[i].Kind() != VALUE_STRING || args[i + 1].Kind() != VALUE_REAL) {
            malformed = true;
            continue;
        }
        pairs.emplace_back(KLGS(args, i), args[i + 1].real);
    }
    if (malformed) return Code_Error_Show("malformed analytics parameter must be string, number pair", false);
    // A call carrying only a name, or a name plus a single odd argument, logs the plain form.
    if (pairs.empty()) IOS_AnalyticsEvent(KLGS(args, 0));
    else IOS_AnalyticsEventExt(KLGS(args, 0), pairs);
}

}  // namespace

// Clamps size and offset so that 0 <= offset <= size, then splits the buffer at offset into a
// description (before) and a rest (after). It builds a ds_map for the cloud async event, passes
// its index out through map and returns the event kind. For example, size 10, offset 4 and status
// 0 give a 4-byte description, a 6-byte resultString and errorString 0.
int32_t CloudFuncAsync(int32_t id, int32_t status, const char* buffer, int32_t size, int32_t offset, int32_t* map) {
    if (size < 0) size = 0;
    if (offset < 0) offset = 0;
    if (offset > size) offset = size;
    // The buffer is read for exactly size bytes, which the clamps above keep non-negative.
    const std::string all = buffer ? std::string(buffer, size_t(size)) : std::string();
    g_pDebugConsole->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %s.\n", size, offset,
                            all.c_str());
    const std::string description = all.substr(0, size_t(offset));
    const bool haveRest = size - offset >= 1;
    const std::string rest = haveRest ? all.substr(size_t(offset)) : std::string();
    const int32_t index = DsMap_Create();
    DsMap_AddReal(index, "id", id);
    // errorString holds text only for a negative status with bytes past offset, and resultString
    // only for status exactly 0 with such bytes. In every other case each is the real 0.
    if (status < 0 && haveRest) DsMap_AddString(index, "errorString", rest.c_str());
    else DsMap_AddReal(index, "errorString", 0);
    if (status == 0 && haveRest) DsMap_AddString(index, "resultString", rest.c_str());
    else DsMap_AddReal(index, "resultString", 0);
    DsMap_AddReal(index, "status", status);
    // Any non-negative status gets a description string, even an empty one.
    if (status >= 0) DsMap_AddString(index, "description", description.c_str());
    else DsMap_AddReal(index, "description", 0);
    *map = index;
    return ASYNC_CLOUD;
}

// Each builtin is registered with a fixed argument count, except analytics_event_ext, which takes
// -1 because it accepts any number of arguments.
void RegisterCloudFunctions() {
    Code_RegisterBuiltin("cloud_file_save", F_CloudFileSave, 2);
    Code_RegisterBuiltin("cloud_string_save", F_CloudStringSave, 2);
    Code_RegisterBuiltin("cloud_synchronise", F_CloudSynchronise, 0);
    Code_RegisterBuiltin("base64_encode", F_Base64Encode, 1);
    Code_RegisterBuiltin("base64_decode", F_Base64Decode, 1);
    Code_RegisterBuiltin("analytics_event", F_AnalyticsEvent, 1);
    Code_RegisterBuiltin("analytics_event_ext", F_AnalyticsEventExt, -1);
}
