// A folder whose path is about 1500 characters long (nested folders of 200
// characters each, below the file system's limit per name), removed with its
// contents when the helper goes. Paths into it overflow any 1 KiB buffer.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

class LongFolder {
public:
    explicit LongFolder(const char* tag, size_t length = 1500) {
        top = std::filesystem::temp_directory_path() / (std::string("vn_long_") + tag + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(top);
        path = top;
        while (path.string().size() < length) path /= std::string(200, 'd');
        std::filesystem::create_directories(path);
    }
    ~LongFolder() { std::filesystem::remove_all(top); }
    LongFolder(const LongFolder&) = delete;
    LongFolder& operator=(const LongFolder&) = delete;
    // The folder with a trailing '/', as the save and bundle rules take it.
    std::string Dir() const { return path.string() + "/"; }
    std::filesystem::path path;

private:
    std::filesystem::path top;
};
