// Fuzz target: zip_unzip of an archive file. Any file extracts what it can
// inside the target folder, or nothing; entries never leave that folder.
#include <zip.h>

#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "Function/Function_Json.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/Inflate.h"
#include "Platform/MemoryManager.h"

using namespace vnfuzz;

namespace {

std::filesystem::path g_folder;

// The archive is written to disk with libzip, read back, and removed. Removal matters because
// every input's check walks the whole of g_folder, and a seed.zip left outside save would abort
// each run.
Bytes Zipped(bool compress, bool longNames = false) {
    const std::string path = (g_folder / "seed.zip").string();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) abort();
    // zip_source_buffer with freep 0 does not copy, and libzip reads the data at zip_close, so the
    // text must outlive the sources; a static string does.
    static const std::string kLevel(300, 'L');
    // An explicit directory entry for data/ precedes the file under it.
    zip_dir_add(archive, "data/", ZIP_FL_ENC_UTF_8);
    const struct {
        const char* name;
        const std::string* text;
    } entries[] = {{"data/level.txt", &kLevel}, {"top.txt", &kLevel}};
    // Names whose joined target path passes the length the extraction takes.
    static const std::string kLongName = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                                         std::string(200, 'c') + "/" + std::string(200, 'd') + "/" +
                                         std::string(200, 'e') + "/deep.txt";
    // The long-named entry keeps libzip's default compression; only the two listed entries get the
    // chosen method.
    if (longNames) {
        zip_source_t* source = zip_source_buffer(archive, kLevel.data(), kLevel.size(), 0);
        zip_file_add(archive, kLongName.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    for (const auto& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.text->data(), e.text->size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name, source, ZIP_FL_ENC_UTF_8);
        // Deflate or stored, per the flag, so the seeds cover both paths of extraction.
        zip_set_file_compression(archive, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    Bytes bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        // fgetc reads the archive a byte at a time until EOF.
        for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        fclose(f);
    }
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    RegisterJsonFunctions();
    g_folder = ScratchFolder("zip");
    // Zipped runs whenever the seed list is built, before the save and bundle directories are set.
    if (WriteSeedsIfAsked({Zipped(true), Zipped(false), Zipped(true, true)})) exit(0);
    LoadSave_SetDirectories((g_folder / "save").c_str(), (g_folder / "bundle").c_str());
    // The inflated output is capped at 8 << 20, which is 8388608 bytes.
    Inflate_SetOutputLimit(int64_t(8) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ignored;
    // Clearing save first keeps earlier inputs' extracted files out of this run's check.
    std::filesystem::remove_all(g_folder / "save", ignored);
    std::filesystem::create_directories(g_folder / "save");
    WriteFile(g_folder / "save" / "in.zip", data, size);
    Call("zip_unzip", {SValue::String("in.zip"), SValue::String("out/")});
    // Everything extracted lies inside the save area.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(g_folder, ignored)) {
        const std::string path = entry.path().lexically_normal().string();
        // rfind with position 0 is a prefix test on the normalised path.
        if (path.rfind((g_folder / "save").string(), 0) != 0) abort();
    }
    return 0;
}
