// Fuzz target: json_decode and load_csv. The first byte picks the reader, the
// rest is the text. A decode gives a bounded result or -1; a CSV gives a grid
// no larger than the text can fill, or -1.
#include <string>

#include "FuzzSupport.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File.h"
#include "Function/Function_Json.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Ds.h"

using namespace vnfuzz;

namespace {

// Set once at start-up and used as both directories for the file loader, so the name "in.csv"
// passed to load_csv finds the file each input writes here.
std::string g_folder;

// Puts the reader-picking byte first. The seeds use 0 (even, so json_decode) and 1 (odd, so
// load_csv).
Bytes Seed(uint8_t pick, const std::string& text) {
    Bytes b{pick};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Builds a map holding a string with quotes and a line feed, a real, and a list added with
// ds_map_add_list, then encodes it. The seed is the project's own json_encode output; the map is
// destroyed before returning.
std::string Encoded() {
    const SValue inner = Call("ds_list_create", {});
    Call("ds_list_add", {inner, SValue::Real(1), SValue::String("two"), SValue::Real(-0.5)});
    const SValue m = Call("ds_map_create", {});
    Call("ds_map_add", {m, SValue::String("name"), SValue::String("Tess \"quoted\"\n")});
    Call("ds_map_add", {m, SValue::String("score"), SValue::Real(12345.25)});
    Call("ds_map_add_list", {m, SValue::String("items"), inner});
    SValue text = Call("json_encode", {m});
    Call("ds_map_destroy", {m});
    return Text(text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    InitDSFunctions();
    InitFileFunctions();
    RegisterJsonFunctions();
    if (WriteSeedsIfAsked({Seed(0, Encoded()), Seed(0, "{\"a\":[1,{\"b\":null}],\"c\":true}"),
                           Seed(1, "name,score\n\"Tess, the second\",12\n\"a \"\"quoted\"\" cell\",\r\n,,\n")}))
        exit(0);
    // Made only after the seed check, because a seed-writing run ends without fuzzing.
    g_folder = ScratchFolder("csv").string();
    LoadSave_SetDirectories(g_folder.c_str(), g_folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no picking byte, so there is nothing to run.
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A first byte of 0x03 is odd and so goes to load_csv. The remaining size-1 bytes are the text
    // either way.
    if (data[0] % 2 == 0) {
        Call("json_decode", {SValue::String(text.c_str())});
    } else {
        // load_csv reads from a file, so the body overwrites the same file each input.
        WriteFile(g_folder + "/in.csv", data + 1, size - 1);
        Call("load_csv", {SValue::String("in.csv")});
    }
    // Frees the structures the reader made so they do not pile up over the run.
    Ds_FreeAll();
    return 0;
}
