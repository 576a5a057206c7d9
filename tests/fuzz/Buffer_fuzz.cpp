// Fuzz target: buffer_load of a file and buffer_decompress of what it holds,
// and the compressed blocks of memory streams. Output is bounded by the
// inflate limit (lowered here so the cap is reached quickly); bad data fails.
#include <memory>
#include <string>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "FuzzSupport.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/Inflate.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"

using namespace vnfuzz;

namespace {

std::string g_folder;

// A buffer of text, compressed and saved by the buffer built-ins.
Bytes Saved(bool compress) {
    const SValue b = Call("buffer_create", {SValue::Real(64), SValue::Real(1), SValue::Real(1)});
    for (int i = 0; i < 40; ++i) Call("buffer_write", {b, SValue::Real(eBuffer_Text), SValue::String("line of text ")});
    SValue out = b;
    if (compress) out = Call("buffer_compress", {b, SValue::Real(0), Call("buffer_tell", {b})});
    Call("buffer_save", {out, SValue::String("seed.bin")});
    Bytes bytes;
    if (FILE* f = fopen((g_folder + "/seed.bin").c_str(), "rb")) {
        for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        fclose(f);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    InitBufferFunctions();
    g_folder = ScratchFolder("buffer").string();
    LoadSave_SetDirectories(g_folder.c_str(), g_folder.c_str());
    if (WriteSeedsIfAsked({Saved(true), Saved(false)})) exit(0);
    Inflate_SetOutputLimit(int64_t(8) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFile(g_folder + "/in.bin", data, size);
    const SValue b = Call("buffer_load", {SValue::String("in.bin")});
    const SValue unpacked = Call("buffer_decompress", {b});
    if (Number(unpacked) >= 0) Call("buffer_delete", {unpacked});
    if (Number(b) >= 0) Call("buffer_delete", {b});
    // The same bytes as a memory stream's compressed block.
    CStream s(0);
    s.WriteInt32(int32_t(size));
    s.WriteBytes(data, int64_t(size));
    s.SetPosition(0);
    std::unique_ptr<CStream> block(s.InflateBlock());
    return 0;
}
