// What the fuzz programs share: built-in calls by name, a scratch folder, and
// the seed corpus each program writes from the project's own writers.
//
// A program started with VN_FUZZ_SEEDS=<folder> writes its seeds there and
// ends; scripts/test starts it that way, then fuzzes from that folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Value.h"

namespace vnfuzz {

using Bytes = std::vector<uint8_t>;

inline Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Writes the seeds and answers true when the program was started to write them.
inline bool WriteSeedsIfAsked(const std::vector<Bytes>& seeds) {
    const char* folder = std::getenv("VN_FUZZ_SEEDS");
    if (!folder || !*folder) return false;
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(std::filesystem::path(folder) / ("seed" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
    }
    return true;
}

// A folder of its own under the temporary folder, emptied at each use.
inline std::filesystem::path ScratchFolder(const char* name) {
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vnfuzz_" + std::to_string(getpid()));
    std::filesystem::path folder = root / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// Calls a registered built-in as compiled code does; an unknown name is a
// fault of the program, not of the input.
inline SValue Call(const char* name, std::initializer_list<SValue> arguments) {
    std::vector<SValue> values(arguments);
    SValue result;
    if (!CallBuiltinInto(result, name, values)) abort();
    return result;
}

inline double Number(const SValue& v) { return v.Kind() == VALUE_REAL ? v.real : -1; }
inline std::string Text(const SValue& v) { return v.Kind() == VALUE_STRING ? v.pString->Text() : std::string(); }

}  // namespace vnfuzz
