// The file work of the data area: a secure save and load of a 1,000-key map
// (good: 5 ms or less), file_text_readln over a 1 MB file (good: 20 ms or
// less) and descrambling 1 MB of script text (good: 2 ms or less).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Scrambler.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_Stream.h"

namespace {

// Makes a fresh folder under /tmp from the mkdtemp pattern and gives it as both directories to
// LoadSave_SetDirectories; the destructor removes the folder and everything in it, and any error
// from that removal is ignored.
struct SBenchFolder {
    std::filesystem::path path;
    SBenchFolder() {
        char pattern[] = "/tmp/vnbench_files_XXXXXX";
        path = mkdtemp(pattern);
        LoadSave_SetDirectories(path.c_str(), path.c_str());
    }
    ~SBenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Runs a built-in by name with no self or other instance, the way a script call reaches it. An
// unknown name returns a default SValue without calling anything. args is taken by value, so
// data() gives the routine a mutable array.
SValue Invoke(const char* name, std::vector<SValue> args) {
    int index = -1;
    SValue result;
    if (!Function_Find(name, &index)) return result;
    const char* found = nullptr;
    BuiltinRoutine routine = nullptr;
    int count = 0;
    Function_GetInfo(index, &found, &routine, &count);
    routine(result, nullptr, nullptr, int(args.size()), args.data());
    return result;
}

}  // namespace

static void BM_SecureSaveAndLoadOfAThousandKeys(benchmark::State& state) {
    MemoryManager::Init();
    SBenchFolder folder;
    InitDSFunctions();
    // The source map is made once, outside the timed loop, with 1,000 string keys key0 to key999
    // and values i * 1.5.
    const int32_t map = DsMap_Create();
    for (int i = 0; i < 1000; ++i)
        DsMap_Get(map)->Add(SValue::String(("key" + std::to_string(i)).c_str()), SValue::Real(i * 1.5));
    for (auto _ : state) {
        Invoke("ds_map_secure_save", {SValue::Real(map), SValue::String("bench.dat")});
        const SValue loaded = Invoke("ds_map_secure_load", {SValue::String("bench.dat")});
        if (loaded.real < 0) state.SkipWithError("the map did not load");
        // Each loaded map is destroyed in the same iteration, so the maps do not pile up across
        // iterations.
        DsMap_Destroy(int32_t(loaded.real));
    }
    // The source map and the registered functions are torn down only after the loop has finished.
    Ds_FreeAll();
    Function_Free();
}
BENCHMARK(BM_SecureSaveAndLoadOfAThousandKeys)->Unit(benchmark::kMillisecond);

// The load alone: the save's wall time is mostly the file system's flush of
// the replaced file.
static void BM_SecureLoadOfAThousandKeys(benchmark::State& state) {
    MemoryManager::Init();
    SBenchFolder folder;
    InitDSFunctions();
    const int32_t map = DsMap_Create();
    for (int i = 0; i < 1000; ++i)
        DsMap_Get(map)->Add(SValue::String(("key" + std::to_string(i)).c_str()), SValue::Real(i * 1.5));
    // The file is saved once, before the loop, so each timed iteration only loads it.
    Invoke("ds_map_secure_save", {SValue::Real(map), SValue::String("bench.dat")});
    for (auto _ : state) {
        const SValue loaded = Invoke("ds_map_secure_load", {SValue::String("bench.dat")});
        if (loaded.real < 0) state.SkipWithError("the map did not load");
        DsMap_Destroy(int32_t(loaded.real));
    }
    Ds_FreeAll();
    Function_Free();
}
BENCHMARK(BM_SecureLoadOfAThousandKeys)->Unit(benchmark::kMillisecond);

static void BM_TextReadlnOverOneMegabyte(benchmark::State& state) {
    MemoryManager::Init();
    SBenchFolder folder;
    InitFileFunctions();
    std::string text;
    while (text.size() < (1u << 20)) text += "a line of text of some ordinary length, 60 characters long\r\n";
    // The file is written in binary mode, so every CRLF reaches the file as it stands. It goes
    // straight into folder.path and is then opened by its bare name.
    if (FILE* f = fopen((folder.path / "lines.txt").c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    int64_t lines = 0;
    for (auto _ : state) {
        const SValue id = Invoke("file_text_open_read", {SValue::String("lines.txt")});
        // The loop reads until file_text_eof returns true (0.5 or more). lines counts across all
        // iterations and is kept only from being optimised away.
        while (Invoke("file_text_eof", {id}).real < 0.5) {
            Invoke("file_text_readln", {id});
            ++lines;
        }
        Invoke("file_text_close", {id});
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
    // File_ResetHandles runs after the loop, before the functions are freed.
    File_ResetHandles();
    Function_Free();
}
BENCHMARK(BM_TextReadlnOverOneMegabyte)->Unit(benchmark::kMillisecond);

static void BM_DescrambleOneMegabyte(benchmark::State& state) {
    // The bytes are printable, 32 to 121, because i % 90 spans 0 to 89.
    std::vector<uint8_t> text(1u << 20);
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t(32 + i % 90);
    // The text is scrambled once, outside the loop. Each iteration copies the scrambled bytes back
    // into the stream and descrambles them in place, so every pass starts from the same scrambled
    // input.
    ScrambleText(text, 12345);
    CStream stream(int64_t(text.size()));
    for (auto _ : state) {
        std::copy(text.begin(), text.end(), stream.GetData());
        stream.Descramble(12345, 0, 0);
    }
    benchmark::DoNotOptimize(stream.GetData()[0]);
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_DescrambleOneMegabyte)->Unit(benchmark::kMillisecond);
