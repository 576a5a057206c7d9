// Extension packages: the EXTN reader, preparation of the per-id tables, the
// initialisation and finalisation passes, lookup by name and the call road.
#include "Extension/Extension_Main.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "Base/Base_Reader.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_External.h"
#include "Extension/Extension_Native.h"
#include "Platform/DebugConsole.h"
#include "Script/Script_Main.h"

#include "Object/Object_Instance.h"

namespace {

// Slots follow the package table of the chunk, so a zero reference leaves a null slot there, and a
// prepared slot is reset to null when its folder is dropped; every loop over it must skip nulls.
std::vector<std::unique_ptr<CExtension>> s_packages;  // a slot may be empty

// Per-id tables, s_highestId + 1 entries once prepared (empty before).
int32_t s_highestId = 0;
// All three per-id tables always have the same size, so InTables checks one and indexes the other
// two with the same id.
std::vector<CExtensionFunction*> s_functionOfId;
std::vector<int32_t> s_callKindOfId;
std::vector<int32_t> s_nativeIndexOfId;

// Each header size is the byte count that Entry checks before reading: for example, a function has
// six 4-byte fields, which makes 24 bytes.
constexpr uint64_t kPackageHeader = 16;   // folder, name, class, file count
constexpr uint64_t kFileHeader = 20;      // file name, final, init, kind, function count
constexpr uint64_t kFunctionHeader = 24;  // name, id, kind, result, external name, argument count

bool ReadFunction(Base_Reader& r, uint32_t ref, CExtensionFunction& function) {
    if (!r.Entry(ref, kFunctionHeader)) return false;
    function.name.Set(r.String(r.U32()));
    function.id = r.I32();
    function.kind = r.I32();
    function.resultType = r.I32();
    function.externalName.Set(r.String(r.U32()));
    function.argumentCount = r.I32();
    if (r.Failed()) return false;
    // The per-id tables are sized highest id + 1, so this bound caps them at 65536 entries each; a
    // negative id passes here and is skipped later by Extension_Prepare.
    if (function.id > EXTENSION_MAX_ID) return r.Fail("function id %d is above %d", function.id, EXTENSION_MAX_ID);
    if (function.argumentCount > 0) {
        // Every declared type must lie in the chunk; the first 16 are kept.
        const uint64_t count = uint64_t(function.argumentCount);
        // Each type is a 4-byte word, so 3 arguments need 12 remaining bytes; checking before the
        // loop stops a huge count from a corrupt chunk from reading past the chunk.
        if (count * 4 > r.Remaining()) return r.Fail("%d argument types do not fit in the chunk", function.argumentCount);
        for (uint64_t a = 0; a < count; ++a) function.SetArgumentType(int(a), r.I32());
    }
    return !r.Failed();
}

bool ReadFile(Base_Reader& r, uint32_t ref, CExtensionFile& file) {
    if (!r.Entry(ref, kFileHeader)) return false;
    file.fileName.Set(r.String(r.U32()));
    file.finalName.Set(r.String(r.U32()));
    file.initName.Set(r.String(r.U32()));
    file.kind = r.I32();
    uint32_t count = 0;
    if (!r.ListCount(count)) return false;
    file.SetFunctionCount(int32_t(count));
    // The reference table follows the count directly; each reference is read by seeking to table +
    // 4 * f (f = 2 reads table + 8), because ReadFunction leaves the reader at the function it
    // read.
    const uint64_t table = r.Tell();
    for (uint32_t f = 0; f < count && !r.Failed(); ++f) {
        r.Seek(table + 4 * uint64_t(f));
        const uint32_t functionRef = r.U32();
        // A zero reference leaves that function as SetFunctionCount made it; its id still takes
        // part in Prepare's highest-id scan.
        if (functionRef != 0) ReadFunction(r, functionRef, *file.GetFunction(int32_t(f)));
    }
    return !r.Failed();
}

bool ReadPackage(Base_Reader& r, uint32_t ref, CExtension& package) {
    if (!r.Entry(ref, kPackageHeader)) return false;
    package.folderName.Set(r.String(r.U32()));
    package.name.Set(r.String(r.U32()));
    package.className.Set(r.String(r.U32()));
    uint32_t count = 0;
    if (!r.ListCount(count)) return false;
    package.SetFileCount(int32_t(count));
    // The same table walk as ReadFile: the reader is moved back to the table before each file,
    // because ReadFile seeks to the file's own entry.
    const uint64_t table = r.Tell();
    for (uint32_t f = 0; f < count && !r.Failed(); ++f) {
        r.Seek(table + 4 * uint64_t(f));
        const uint32_t fileRef = r.U32();
        if (fileRef != 0) ReadFile(r, fileRef, *package.GetFile(int32_t(f)));
    }
    return !r.Failed();
}

void ClearTables() {
    s_highestId = 0;
    s_functionOfId.clear();
    s_callKindOfId.clear();
    s_nativeIndexOfId.clear();
}

// Before Prepare runs, or after a clear, the tables are empty, so every id is out of the tables
// and callers fall back to null or EXTENSION_CALL_NONE.
bool InTables(int32_t id) { return id >= 0 && size_t(id) < s_callKindOfId.size(); }

// The instance the passes use as self and other.
class CPassInstance {
public:
    // Owns the instance: copying is deleted so that the destructor frees it exactly once, when the
    // object leaves the file loop's scope.
    CPassInstance() : m_instance(new CInstance(0.0f, 0.0f, 0, 0, false)) {}
    ~CPassInstance() { delete m_instance; }
    CPassInstance(const CPassInstance&) = delete;
    CPassInstance& operator=(const CPassInstance&) = delete;
    CInstance* Get() const { return m_instance; }

private:
    CInstance* m_instance = nullptr;
};

// One pass over every file's initialisation or finalisation function.
bool CallFileFunctions(bool initialisation) {
    // Packages run in slot order and files in file order; the first failure returns at once, so
    // later files get no call.
    for (const auto& package : s_packages) {
        if (!package) continue;
        for (int32_t f = 0; f < package->GetFileCount(); ++f) {
            const CExtensionFile* file = package->GetFile(f);
            const char* name = initialisation ? file->initName.Get() : file->finalName.Get();
            if (!name || !*name) continue;
            // A fresh instance is made for each file that names a function and is freed at the end
            // of that iteration, so no state carries from one file's call to the next.
            CPassInstance instance;
            const int32_t script = Script_Find(name);
            // A script of that name wins over an extension function of the same name; only when
            // Script_Find fails (a negative answer) is the package searched.
            if (script >= 0) {
                SValue result;
                if (!Script_Perform(script, instance.Get(), instance.Get(), 0, &result, nullptr)) {
                    Code_Error_Show(Code_Error_LastText(), true);
                    return false;
                }
                continue;
            }
            const CExtensionFunction* function = package->FindFunction(name);
            if (!function) {
                char text[1024];
                snprintf(text, sizeof text,
                         initialisation ? "Could not locate initialization function %s"
                                        : "Could not locate finalization function %s",
                         name);
                Code_Error_Show(text, true);
                return false;
            }
            // A function found by name but with a negative id has no table entry, so it is skipped
            // silently rather than reported as missing.
            if (!InTables(function->id)) continue;
            SValue result;
            // Both roads are called with no arguments and the result is discarded; an id whose
            // kind is NONE gets no call.
            if (s_callKindOfId[size_t(function->id)] == EXTENSION_CALL_PLATFORM)
                Extension_CallPlatform(function->id, 0, nullptr, result);
            else if (s_callKindOfId[size_t(function->id)] == EXTENSION_CALL_NATIVE)
                Extension_CallFunction(s_nativeIndexOfId[size_t(function->id)], 0, nullptr, result);
        }
    }
    return true;
}

}  // namespace

bool Extension_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "EXTN");
    uint32_t count = 0;
    r.ListCount(count);
    // Packages are read into a local vector so that a corrupt chunk leaves the packages loaded
    // earlier in place; only a full success frees them and takes the new ones.
    std::vector<std::unique_ptr<CExtension>> packages(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Package references start 4 bytes past the chunk offset, after the count word: package 3
        // is read at offset + 16.
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        if (ref == 0 || r.Failed()) continue;
        packages[i] = std::make_unique<CExtension>();
        // Adds the package index to the reader's error so the report names which package broke.
        if (!ReadPackage(r, ref, *packages[i])) r.Fail("%s (package %u)", r.Error().c_str(), i);
    }
    if (r.Failed()) {
        r.Report();
        return false;
    }
    Extension_FreeAll();
    s_packages = std::move(packages);
    return true;
}

bool Extension_Prepare() {
    ClearTables();
    for (auto& package : s_packages) {
        // The runner's own package folder takes no part in the game.
        if (package && package->folderName.Equals("KaltoGames")) package.reset();
    }
    // Starting at 0 means that with no functions, or only negative ids, each table still gets one
    // entry, holding null, NONE and -1.
    int32_t highest = 0;
    for (const auto& package : s_packages) {
        if (!package) continue;
        for (int32_t f = 0; f < package->GetFileCount(); ++f) {
            const CExtensionFile* file = package->GetFile(f);
            for (int32_t k = 0; k < file->GetFunctionCount(); ++k)
                if (file->GetFunction(k)->id > highest) highest = file->GetFunction(k)->id;
        }
    }
    s_highestId = highest;
    // assign overwrites every entry, so ids that no function uses keep null, EXTENSION_CALL_NONE
    // and -1.
    s_functionOfId.assign(size_t(highest) + 1, nullptr);
    s_callKindOfId.assign(size_t(highest) + 1, EXTENSION_CALL_NONE);
    s_nativeIndexOfId.assign(size_t(highest) + 1, -1);
    for (const auto& package : s_packages) {
        if (!package) continue;
        for (int32_t f = 0; f < package->GetFileCount(); ++f) {
            const CExtensionFile* file = package->GetFile(f);
            for (int32_t k = 0; k < file->GetFunctionCount(); ++k) {
                CExtensionFunction* function = file->GetFunction(k);
                function->package = package.get();
                // A negative id has no table entry: such a function is never called.
                if (function->id < 0) continue;
                const size_t id = size_t(function->id);
                // When two functions share an id, the later one in package and file order
                // overwrites the earlier one in all three tables.
                s_functionOfId[id] = function;
                // One flag for each of the 17 slots 0 .. 16 that Extension_CallStub reads, taken
                // from the declared types whatever argumentCount is.
                int32_t isString[EXTERNAL_MAX_ARGUMENTS + 1];
                for (int a = 0; a <= EXTERNAL_MAX_ARGUMENTS; ++a)
                    isString[a] = function->GetArgumentType(a) == EXTENSION_TYPE_STRING;
                // The convention is 0 for kind 12 and 1 for every other kind. The answer is kept
                // as the native index even though the next line routes the id to the platform.
                s_nativeIndexOfId[id] = Extension_CallStub(file->fileName.Get(), function->externalName.Get(),
                                                           function->kind == 12 ? 0 : 1, function->argumentCount,
                                                           isString, function->resultType == EXTENSION_TYPE_STRING);
                // Every function with a non-negative id gets the platform kind, so Extension_Call
                // never takes the native branch for tables built here.
                s_callKindOfId[id] = EXTENSION_CALL_PLATFORM;
            }
        }
    }
    return true;
}

bool Extension_CallInitFunctions() { return CallFileFunctions(true); }

bool Extension_CallFinalFunctions() { return CallFileFunctions(false); }

void Extension_FreeAll() {
    // Clears the tables before the packages, since s_functionOfId points into package objects.
    ClearTables();
    s_packages.clear();
    s_packages.shrink_to_fit();
}

int Extension_FindFunction(const char* name) {
    if (!name) return -1;
    for (const auto& package : s_packages) {
        if (!package) continue;
        const CExtensionFunction* function = package->FindFunction(name);
        // A match with a negative id does not end the search; later packages can still answer a
        // usable id.
        if (function && function->id >= 0) return function->id;
    }
    return -1;
}

int Extension_Find(const char* name) { return Extension_FindFunction(name); }

int32_t Extension_Number() { return int32_t(s_packages.size()); }

CExtension* Extension_Get(int32_t slot) {
    // Out of range and null slots both answer null, so callers cannot tell them apart.
    return slot >= 0 && size_t(slot) < s_packages.size() ? s_packages[size_t(slot)].get() : nullptr;
}

int32_t Extension_HighestId() { return s_highestId; }

CExtensionFunction* Extension_GetFunction(int32_t id) { return InTables(id) ? s_functionOfId[size_t(id)] : nullptr; }

int32_t Extension_GetCallKind(int32_t id) { return InTables(id) ? s_callKindOfId[size_t(id)] : EXTENSION_CALL_NONE; }

bool Extension_Call(int32_t id, int argc, SValue* args, SValue& result) {
    // Also fails before Prepare, when the tables are empty.
    if (!InTables(id)) return false;
    switch (s_callKindOfId[size_t(id)]) {
        case EXTENSION_CALL_PLATFORM:
            Extension_CallPlatform(id, argc, args, result);
            return true;
        case EXTENSION_CALL_NATIVE:
            Extension_CallFunction(s_nativeIndexOfId[size_t(id)], argc, args, result);
            return true;
        // EXTENSION_CALL_NONE lands here: the id lies in the table but no function has it.
        default:
            return false;
    }
}

void Extension_CallPlatform(int32_t id, int argc, SValue* args, SValue& result) {
    const CExtensionFunction* function = Extension_GetFunction(id);
    if (!function) {
        // Logs and returns without writing result, so the caller's value is kept.
        g_pDebugConsole->Output("Attempting to call extension function with invalid index %d with max %d\n", id,
                                s_highestId);
        return;
    }
    // Null args or a negative count are treated as a call with no arguments, so args is never
    // read.
    if (!args || argc < 0) argc = 0;
    // Zeroed so that arguments of other kinds, and slots past argc, reach the platform as 0.0 and
    // null; argc itself is passed on unclamped.
    double reals[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    const char* texts[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    for (int i = 0; i < argc && i < EXTERNAL_MAX_ARGUMENTS; ++i) {
        // Numeric kinds go only to reals and text-like kinds only to texts, so each slot is filled
        // in at most one array.
        switch (args[i].Kind()) {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64:
                reals[i] = KLGR(args, i);
                break;
            case VALUE_STRING:
                texts[i] = KLGS(args, i);
                break;
            case VALUE_PTR:
                texts[i] = static_cast<const char*>(KLGPtr(args, i));
                break;
            default:
                break;
        }
    }
    double outReal = 0.0;
    const char* outText = nullptr;
    const CExtension* package = function->package;
    Platform_CallExtension(package ? package->className.Get() : nullptr, function->externalName.Get(), id, argc,
                           texts, reals, function->ArgumentTypes(), outReal, outText);
    // A non-null text answer wins; otherwise the real is stored, which stays 0.0 when the platform
    // call wrote nothing.
    if (outText) result.SetString(outText);
    else result.SetReal(outReal);
}
