// Fuzz target: ds_map_secure_load of a save file and ds_map_secure_load_buffer
// of the same bytes. Any file loads as a map or as -1; a map that loads
// encodes to JSON that loads again.
#include <cstdio>
#include <string>

#include "Buffer/Buffer_Manager.h"
#include "FuzzSupport.h"
#include "Function/Function_Data_Structures.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_IOS.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsMapSecure.h"
#include "Support/Support_Json.h"

using namespace vnfuzz;

namespace {

std::filesystem::path g_folder;

Bytes Secure(const char* json) {
    const int32_t map = Json_TextToMap(json, -1);
    const std::string text = DsMap_SecureText(map);
    DsMap_Destroy(map);
    return FromText(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    InitDSFunctions();
    InitBufferFunctions();
    g_folder = ScratchFolder("securemap");
    // A fixed device, so seeds written once carry the header every run expects.
    const std::string machine = (g_folder / "machine-id").string();
    if (FILE* f = fopen(machine.c_str(), "w")) {
        fputs("fuzz-device\n", f);
        fclose(f);
    }
    IOS_SetMachineIdPath(machine.c_str());
    LoadSave_SetDirectories((g_folder / "save").c_str(), (g_folder / "bundle").c_str());
    if (WriteSeedsIfAsked({Secure("{ \"a\": 1, \"l\": [ 1, \"x\", { \"m\": null } ] }"), Secure("{ }")})) exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::create_directories(g_folder / "save");
    WriteFile(g_folder / "save" / "in.dat", data, size);
    const SValue loaded = Call("ds_map_secure_load", {SValue::String("in.dat")});
    if (loaded.real >= 0) {
        std::string json;
        Json_MapToText(int32_t(loaded.real), json);
        const int32_t again = Json_TextToMap(json.c_str(), -1);
        if (again < 0) abort();
        DsMap_Destroy(again);
    }
    const int32_t buffer = Buffer_Create(int(size), BUFFER_KIND_FIXED, 1);
    if (buffer >= 0) {
        if (size > 0) Buffer_WriteData(buffer, data, int(size));
        Buffer_Get(buffer)->Seek(eBuffer_SeekStart, 0);
        Call("ds_map_secure_load_buffer", {SValue::Real(buffer)});
        Buffer_Free(buffer);
    }
    Ds_FreeAll();
    return 0;
}
