#include "Base/Base_Zip.h"

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Platform/DebugConsole.h"
#include "Platform/Inflate.h"

namespace {

// An archive opened for reading; closed without writing anything back.
struct ZipArchive {
    zip_t* handle = nullptr;
    explicit ZipArchive(const char* path) { handle = zip_open(path, ZIP_RDONLY, nullptr); }
    ~ZipArchive() {
        if (handle) zip_discard(handle);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
};

struct ZipEntry {
    zip_file_t* handle = nullptr;
    ZipEntry(zip_t* archive, zip_uint64_t index) { handle = zip_fopen_index(archive, index, 0); }
    ~ZipEntry() {
        if (handle) zip_fclose(handle);
    }
    ZipEntry(const ZipEntry&) = delete;
    ZipEntry& operator=(const ZipEntry&) = delete;
};

// Bytes are read in pieces and kept only as they arrive, so an entry that
// claims a huge size costs no more memory than it delivers.
constexpr zip_uint64_t kReadPiece = 1 << 20;

// Longest joined target path of an entry, in characters.
constexpr size_t kZipPathLimit = 1023;

}  // namespace

bool Zip_IsSafeEntryName(const char* name) {
    if (!name || !*name || name[0] == '/' || name[0] == '\\') return false;
    const char* part = name;
    while (true) {
        const char* end = part;
        while (*end && *end != '/' && *end != '\\') ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
        if (!*end) return true;
        part = end + 1;
    }
}

int Command_Unzip(const char* archivePath, const char* destination, int nameSlots, int slotSize, char* nameBuffer) {
    ZipArchive archive(archivePath ? archivePath : "");
    if (!archive.handle) {
        g_pDebugConsole->Output("Unable to open %s for decompression\n", archivePath ? archivePath : "");
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    if (count <= 0) return 0;
    // No target folder (its name did not resolve): nothing is written, least of
    // all beside the file system's root, but the entries still count.
    const char* folder = destination ? destination : "";
    const bool writable = *folder != 0;
    std::vector<uint8_t> bytes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive.handle, index, ZIP_FL_UNCHANGED);
        if (!name) continue;
        const std::string path = std::string(folder) + "/" + name;
        if (nameBuffer && i < nameSlots && slotSize > 0) {
            char* slot = nameBuffer + static_cast<size_t>(i) * static_cast<size_t>(slotSize);
            snprintf(slot, static_cast<size_t>(slotSize), "%s", path.c_str());
        }
        // A cut path would write the entry under another name: the entry is
        // left out instead (it still counts as an entry of the archive).
        if (path.size() > kZipPathLimit) {
            g_pDebugConsole->Output("UNZIP: Skipping entry whose path is too long: %s\n", name);
            continue;
        }
        if (!Zip_IsSafeEntryName(name)) {
            g_pDebugConsole->Output("UNZIP: Skipping entry outside the target folder: %s\n", name);
            continue;
        }
        // The entry is addressed by its index: two names differing only in
        // letter case are two entries.
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.handle, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size == 0) continue;
        if (!writable || stat.size > static_cast<zip_uint64_t>(Inflate_OutputLimit())) {
            g_pDebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            continue;
        }
        ZipEntry entry(archive.handle, index);
        if (!entry.handle) continue;
        bytes.clear();
        zip_uint64_t missing = stat.size;
        while (missing > 0) {
            const zip_uint64_t ask = missing < kReadPiece ? missing : kReadPiece;
            const size_t at = bytes.size();
            bytes.resize(at + ask);
            const zip_int64_t got = zip_fread(entry.handle, bytes.data() + at, ask);
            const zip_uint64_t arrived = got > 0 ? static_cast<zip_uint64_t>(got) : 0;
            bytes.resize(at + arrived);
            if (arrived < ask) fputs("read underflow detected", stdout);
            if (arrived == 0) break;
            missing -= arrived;
        }
        if (missing > 0) {
            // A damaged entry is not written as if it were whole.
            g_pDebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
            continue;
        }
        if (!LoadSave_WriteFile(path.c_str(), bytes.data(), bytes.size()))
            g_pDebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    return static_cast<int>(count);
}
