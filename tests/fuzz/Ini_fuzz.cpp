// Fuzz target: INI text as ini_open_from_string takes it. Any text opens; a
// read, a write and a close give text that reads back and, once flushed, stays
// the same through further reads and writes.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "Function/Function_File.h"
#include "Platform/MemoryManager.h"

using namespace vnfuzz;

namespace {

std::string Written() {
    Call("ini_open_from_string", {SValue::String("")});
    Call("ini_write_string", {SValue::String("player"), SValue::String("name"), SValue::String("Tess")});
    Call("ini_write_real", {SValue::String("player"), SValue::String("level"), SValue::Real(3)});
    Call("ini_write_string", {SValue::String("audio"), SValue::String("volume"), SValue::String("0.5")});
    return Text(Call("ini_close", {}));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    InitFileFunctions();
    if (WriteSeedsIfAsked({FromText(Written()), FromText("; comment\n[a]\nk=1\n[a]\nk=2\n[b]\nx = \"quoted\" ; note\n")}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Call("ini_open_from_string", {SValue::String(text.c_str())});
    Call("ini_read_string", {SValue::String("a"), SValue::String("k"), SValue::String("")});
    Call("ini_write_string", {SValue::String("fuzz"), SValue::String("key"), SValue::String("value")});
    const std::string first = Text(Call("ini_close", {}));
    // Write then read is stable: once flushed, the text reads back and flushes
    // to itself (a value holding both kinds of quote is cut at its first
    // re-read, as its writer says, so stability is asked of the second text).
    Call("ini_open_from_string", {SValue::String(first.c_str())});
    const std::string again = Text(Call("ini_read_string", {SValue::String("fuzz"), SValue::String("key"), SValue::String("")}));
    const std::string second = Text(Call("ini_close", {}));
    Call("ini_open_from_string", {SValue::String(second.c_str())});
    const std::string third = Text(Call("ini_close", {}));
    if (again != "value" || third != second) {
        fprintf(stderr, "read back: [%s]\nsecond close:\n[%s]\nthird close:\n[%s]\n", again.c_str(), second.c_str(),
                third.c_str());
        abort();
    }
    return 0;
}
