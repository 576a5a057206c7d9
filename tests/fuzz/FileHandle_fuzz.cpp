// Fuzz target: a file read through the text and binary handles, the implicit
// file and a copy written back. Reads stay inside the content, every read ends,
// and a file copied through a binary handle comes out byte for byte.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "Function/Function_File.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"

using namespace vnfuzz;

namespace {

std::filesystem::path g_folder;

SValue S(const char* text) { return SValue::String(text); }
SValue R(double value) { return SValue::Real(value); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    InitFileFunctions();
    g_folder = ScratchFolder("filehandle");
    LoadSave_SetDirectories((g_folder / "save").c_str(), (g_folder / "bundle").c_str());
    if (WriteSeedsIfAsked({FromText("12 34\r\nx\n"), FromText("\xEF\xBB\xBF" "line one\rline two\n\xFF" "3.5e2"),
                           FromText("")}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::create_directories(g_folder / "save");
    WriteFile(g_folder / "save" / "in.txt", data, size);

    // Every kind of text read, in turns, until the end; each turn moves on.
    const SValue text = Call("file_text_open_read", {S("in.txt")});
    for (size_t turn = 0; turn < 4 * size + 8 && Call("file_text_eof", {text}).real < 0.5; ++turn) {
        switch (turn % 4) {
            case 0: Call("file_text_read_string", {text}); break;
            case 1: Call("file_text_read_real", {text}); break;
            case 2: Call("file_text_eoln", {text}); break;
            default: Call("file_text_readln", {text}); break;
        }
    }
    if (Call("file_text_eof", {text}).real < 0.5) abort();
    Call("file_text_close", {text});

    Call("file_open_read", {S("in.txt")});
    for (size_t turn = 0; turn < size + 2 && Call("file_eof", {}).real < 0.5; ++turn) {
        Call(turn % 2 ? "file_readln" : "file_read_real", {});
        Call("file_read_string", {});
    }
    Call("file_close", {});

    // A byte-by-byte copy through binary handles is exact.
    const SValue in = Call("file_bin_open", {S("in.txt"), R(0)});
    const SValue out = Call("file_bin_open", {S("out.bin"), R(1)});
    const double length = Call("file_bin_size", {in}).real;
    if (length != double(size)) abort();
    for (double i = 0; i < length; ++i) Call("file_bin_write_byte", {out, Call("file_bin_read_byte", {in})});
    Call("file_bin_close", {in});
    Call("file_bin_close", {out});
    std::string copy;
    if (FILE* f = fopen((g_folder / "save" / "out.bin").c_str(), "rb")) {
        for (int c; (c = fgetc(f)) != EOF;) copy.push_back(char(c));
        fclose(f);
    }
    if (copy != std::string(reinterpret_cast<const char*>(data), size)) abort();
    return 0;
}
