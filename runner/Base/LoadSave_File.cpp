/*
 * Writes whole files atomically: LoadSave_WriteFile makes the missing folders, writes and syncs
 * the bytes into a temporary file beside the target, then renames it over the target. TempFile
 * closes and removes that temporary on every early return and keeps errno.
 */
#include "Base/LoadSave_File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Closes the descriptor and removes the temporary file unless released. The
// clean-up keeps errno: it tells the caller why the write failed.
struct TempFile {
    int fd = -1;
    std::string path;
    ~TempFile() {
        const int cause = errno;
        if (fd >= 0) close(fd);
        if (!path.empty()) unlink(path.c_str());
        errno = cause;
    }
};

bool WriteAll(int fd, const void* data, size_t length) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t done = write(fd, p, length);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of zero bytes counts as EIO, so the loop cannot spin without progress.
        if (done == 0) {
            errno = EIO;
            return false;
        }
        p += done;
        length -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace

bool CreateDirectoryForFile(const char* path) {
    if (!path) {
        errno = EINVAL;
        return false;
    }
    std::string partial(path);
    const size_t end = partial.rfind('/');
    if (end == std::string::npos || end == 0) return true;
    // For "a/b/c.txt" end is 3, so "a" and then "a/b" are made; starting at 1 skips a leading root
    // slash.
    for (size_t i = 1; i <= end; ++i) {
        if (partial[i] != '/') continue;
        const std::string folder = partial.substr(0, i);
        // mkdir also reports EEXIST for a plain file, so stat confirms that the entry is a
        // directory.
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
        struct stat info;
        if (stat(folder.c_str(), &info) != 0) return false;
        if (!S_ISDIR(info.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

bool LoadSave_WriteFile(const char* path, const void* data, size_t length) {
    if (!path || !*path || (!data && length)) {
        errno = EINVAL;
        return false;
    }
    if (!CreateDirectoryForFile(path)) return false;
    TempFile temp;
    temp.path = std::string(path) + ".XXXXXX";
    temp.fd = mkstemp(temp.path.data());
    if (temp.fd < 0) {
        temp.path.clear();
        return false;
    }
    fchmod(temp.fd, 0644);
    if (!WriteAll(temp.fd, data, length) || fsync(temp.fd) != 0) return false;
    const int fd = temp.fd;
    // Released first so that TempFile does not close the descriptor a second time after a failed
    // close; it still unlinks the temporary.
    temp.fd = -1;
    if (close(fd) != 0) return false;
    if (rename(temp.path.c_str(), path) != 0) return false;
    // Once renamed, the temporary name no longer exists, so it is cleared and TempFile leaves it
    // alone.
    temp.path.clear();
    return true;
}
