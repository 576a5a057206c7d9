/*
 * Holds a whole file in memory for the file built-ins. LoadSave_FOpen reads the file once into the
 * handle's byte vector, SFileHandle's methods read and write that copy at one position, and
 * LoadSave_FClose saves the whole vector through the save-area rule when the handle was opened for
 * writing. No file stays open between calls. A file that is not regular or exceeds
 * kFileHandleMaxSize reads as missing, so opening it for writing starts from empty content.
 */
#include "IO/iPad/LoadSave_FileHandle.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/LoadSave_File.h"
#include "IO/iPad/LoadSave.h"

namespace {

// The whole regular file at the path, quietly: a missing file is no error here.
bool ReadWhole(const char* path, std::vector<uint8_t>* out) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    struct stat info;
    // Only a regular file within the size limit is read. Anything else counts as not read, just
    // like a missing file.
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kFileHandleMaxSize) {
        fclose(f);
        return false;
    }
    out->resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < out->size()) {
        const size_t n = fread(out->data() + got, 1, out->size() - got, f);
        if (n == 0) break;
        got += n;
    }
    // A read that stops early leaves the content shorter, holding only the bytes actually read.
    out->resize(got);
    fclose(f);
    return true;
}

}  // namespace

int64_t SFileHandle::Seek(int64_t offset, int whence) {
    int64_t to = position;
    switch (whence) {
        case 0: to = offset; break;
        case 1: to = position + offset; break;
        case 2: to = Size() + offset; break;
        default: return position;
    }
    // Example: position 10 with Seek(-20, 1) gives 0; Seek(5, 2) on 8 bytes gives 13, past the
    // end.
    position = to > 0 ? to : 0;
    return position;
}

bool SFileHandle::AtLineEnd() const {
    if (AtEnd()) return true;
    const uint8_t c = content[static_cast<size_t>(position)];
    return c == '\r' || c == '\n';
}

int SFileHandle::ReadChar() {
    if (AtEnd()) {
        // The position moves on even at the end: with 3 bytes and position 3, the result is -1 and
        // the position becomes 4.
        ++position;
        return -1;
    }
    return static_cast<int8_t>(content[static_cast<size_t>(position++)]);
}

double SFileHandle::ReadReal() {
    const int64_t size = Size();
    while (position < size && isspace(content[static_cast<size_t>(position)])) ++position;
    if (position >= size) return 0;
    // strtod needs a terminated text: a copy of the rest of the line, bounded so
    // a huge run of digits costs no more than a number can use.
    const size_t at = static_cast<size_t>(position);
    size_t end = at;
    // The copy stops at a line end or a zero byte, so a number never runs across lines. Example: "
    // 12.5x" skips two spaces, strtod consumes four characters, and the result is 12.5 with the
    // position on 'x'.
    while (end < content.size() && end - at < 4096 && content[end] != '\n' && content[end] != '\r' && content[end] != 0)
        ++end;
    const std::string piece(reinterpret_cast<const char*>(content.data()) + at, end - at);
    char* stop = nullptr;
    const double value = strtod(piece.c_str(), &stop);
    if (stop == piece.c_str()) return 0;
    position += stop - piece.c_str();
    return value;
}

int64_t SFileHandle::ReadBytes(void* destination, int64_t count) {
    if (!destination || count <= 0 || AtEnd()) return 0;
    // Example: 10 bytes, position 7, count 5 copies 3.
    const int64_t n = count < Size() - position ? count : Size() - position;
    memcpy(destination, content.data() + position, static_cast<size_t>(n));
    position += n;
    return n;
}

int64_t SFileHandle::WriteBytes(const void* source, int64_t count) {
    if (!source || count <= 0) return 0;
    const int64_t end = position + count;
    // A write that would pass the limit is refused whole; no part of it lands.
    if (end > kFileHandleMaxSize) return 0;
    // When the position lies past the end, resize zero-fills the gap before the copy.
    if (end > Size()) content.resize(static_cast<size_t>(end), 0);
    memcpy(content.data() + position, source, static_cast<size_t>(count));
    position = end;
    return count;
}

void SFileHandle::WriteText(const char* text) {
    if (!text) return;
    std::string out;
    out.reserve(strlen(text) + 8);
    for (const char* p = text; *p; ++p) {
        // Example: "a\nb\r\nc" is written as "a\r\nb\r\nc".
        if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
        out += *p;
    }
    WriteBytes(out.data(), static_cast<int64_t>(out.size()));
}

SFileHandle* LoadSave_FOpen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    auto* handle = new SFileHandle;
    bool read = false;
    // "a" reads too, so an append keeps the existing content. A mode without 'r' or 'a', such as
    // "w", reads nothing and starts empty.
    if (strchr(mode, 'r') || strchr(mode, 'a')) read = ReadWhole(path, &handle->content);
    handle->text = strchr(mode, 't') != nullptr;
    if (read && handle->text && handle->content.size() > 2 && handle->content[0] == 0xEF &&
        handle->content[1] == 0xBB && handle->content[2] == 0xBF)
        handle->position = 3;
    if (strchr(mode, 'a') || strchr(mode, 'w') || strchr(mode, '+')) {
        if (!read) handle->content.clear();
        // "r+" also reads and writes, but it starts at position 0 (or 3 after a byte-order mark).
        if (read && strchr(mode, 'a')) handle->position = handle->Size();
        handle->writeBackPath = path;
        handle->writeBack = true;
    } else if (!read) {
        delete handle;
        return nullptr;
    }
    return handle;
}

bool LoadSave_FClose(SFileHandle* handle) {
    if (!handle) return false;
    bool saved = true;
    if (handle->writeBack && !handle->writeBackPath.empty()) {
        // Gives a valid address for a zero-byte save.
        static const uint8_t nothing = 0;
        // Like every write, into the save area: a handle opened on a file of the
        // bundle (a path inside the working directory) saves to the save area's
        // copy and leaves the bundle as it was.
        const std::string target = LoadSave_SaveAreaPath(handle->writeBackPath.c_str());
        saved = !target.empty() && LoadSave_WriteFile(target.c_str(), handle->content.empty() ? &nothing : handle->content.data(),
                                                      handle->content.size());
    }
    // The handle is freed whether or not the save succeeded.
    delete handle;
    return saved;
}
