/*
 * Turns script file names into full paths under two rules and builds whole-file reading, existence
 * tests and deletion on them. LoadSave_SetDirectories fills the file-scope save and bundle
 * folders, and LoadSave_SetWorkingDirectory may pin the working folder; every rule reads these
 * shared strings on each call. SavePath keeps relative names inside the save area and moves
 * absolute names under the working folder into it. BundlePath standardises the name, lower-cases
 * the part under the bundle or working folder, and falls back to the capitals as given when only
 * they exist. The Make functions copy into a caller buffer and answer 0 or -1; the string
 * functions answer the empty text on failure.
 */
#include "IO/iPad/LoadSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Global.h"

namespace {
// Both stay "./" until LoadSave_SetDirectories replaces them with FolderOf's result, which is
// empty for a null or empty folder.
std::string s_saveDirectory = "./", s_bundleDirectory = "./";
// While false, WorkingDirectory re-reads the runner's variable on every call, so a change to that
// variable is followed; once set, the stored text is used exactly as given.
bool s_workingOverride = false;
std::string s_workingDirectory;

// The longest path length without its terminator, 2047 for a kLoadSavePathMax of 2048; every rule
// compares against this.
constexpr size_t kPathLimit = kLoadSavePathMax - 1;

// Resolves "." and ".." parts and drops duplicate and trailing separators, as
// the platform's standardisation does for an absolute path.
std::string Standardize(const std::string& path) {
    // Splits on '/', so the loop bound `at <= size` still takes the part after the last '/'. A
    // ".." at the root has nothing to pop and is dropped: "/a/./b//../c/" gives the parts a and c,
    // so the result is "/a/c", and "/../x" gives "/x".
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// Example: "saves" with current directory "/home/u" becomes "/home/u/saves/"; "/data/./x" becomes
// "/data/x/".
std::string FolderOf(const char* directory) {
    std::string d = directory ? directory : "";
    // No folder: names stay relative to the process's current directory.
    if (d.empty()) return d;
    if (d[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) d = std::string(cwd) + "/" + d;
    }
    d = Standardize(d);
    // Standardize ends in '/' only for the root "/", so this keeps the root from becoming "//".
    if (d.back() != '/') d += '/';
    return d;
}

const std::string& WorkingDirectory() {
    if (!s_workingOverride) {
        s_workingDirectory = Variable_WorkingDirectory();
        // A game named by a relative path ("-game games/game.ios") has a
        // relative folder; taken from the current directory, as the path itself
        // was, it stays a folder the bundle rules can compare and join (a
        // relative one came out as an empty file name).
        if (!s_workingDirectory.empty() && s_workingDirectory[0] != '/') s_workingDirectory = FolderOf(s_workingDirectory.c_str());
    }
    return s_workingDirectory;
}

// An empty prefix matches nothing, so an empty save, bundle or working folder never claims a path.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

void Slashes(std::string& path) {
    for (char& c : path)
        if (c == '\\') c = '/';
}

std::string Lowered(const std::string& text) {
    std::string out = text;
    // Example: "Img/My File.PNG" becomes "img/my_file.png". The length is unchanged, which
    // BundlePath's first branch relies on when it checks the name's size.
    for (char& c : out) c = c == ' ' ? '_' : char(tolower(static_cast<unsigned char>(c)));
    return out;
}

// A relative name inside the save area: "." and ".." are resolved within the
// name itself, and a name that climbs above the save area is refused, so a
// script cannot write over files outside its own area.
bool ContainedName(const std::string& name, std::string* out) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= name.size()) {
        size_t end = name.find('/', at);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(at, end - at);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (part != "." && !(part.empty() && end != name.size())) {
            parts.push_back(part);
        }
        at = end + 1;
    }
    out->clear();
    for (size_t i = 0; i < parts.size(); ++i) *out += (i ? "/" : "") + parts[i];
    return true;
}

bool Opens(const std::string& path) {
    if (path.empty()) return false;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    // A folder opens for reading here but holds no file content.
    struct stat info;
    bool regular = fstat(fileno(f), &info) == 0 && !S_ISDIR(info.st_mode);
    fclose(f);
    return regular;
}

int Deliver(char* out, size_t size, const std::string& path) {
    // The path and its terminator must both fit. With size 10, a 10-character path fails because
    // it needs 11 bytes.
    if (path.size() > kPathLimit || path.size() >= size) {
        if (size) out[0] = 0;
        return -1;
    }
    memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

int Fail(char* out, size_t size) {
    if (out && size) out[0] = 0;
    return -1;
}

std::string SavePath(const char* name, bool* ok) {
    *ok = false;
    if (!name) return "";
    std::string n = name;
    Slashes(n);
    const std::string& working = WorkingDirectory();
    std::string relative;
    // The check runs on a copy of the working folder with '/' separators. An absolute name outside
    // it is returned unchanged, without the containment test.
    if (!n.empty() && n[0] == '/') {
        std::string w = working;
        Slashes(w);
        if (!StartsWith(n, w)) {
            *ok = true;
            return n;
        }
        // Example: with working folder "/games/g" and name "/games/g/data/x.txt", relative is
        // "/data/x.txt". ContainedName skips its empty first part, so the result is the save
        // folder plus "data/x.txt".
        relative = n.substr(w.size());
    } else {
        relative = n;
    }
    std::string inside;
    if (!ContainedName(relative, &inside)) return "";
    *ok = true;
    return s_saveDirectory + inside;
}

// The bundle path with the part after `keep` characters lowered, or as given.
std::string BundlePath(const char* name, bool* ok) {
    *ok = false;
    if (!name) return "";
    std::string n = name;
    Slashes(n);
    const std::string& working = WorkingDirectory();
    // With no folder at all, a relative name stays relative to the process's current directory.
    // Lowered keeps the length, so checking n's size also covers the returned text.
    if (working.empty() && s_bundleDirectory.empty() && (n.empty() || n[0] != '/')) {
        *ok = n.size() <= kPathLimit;
        std::string lowered = Lowered(n);
        return lowered != n && !Opens(lowered) && Opens(n) ? n : lowered;
    }
    // Example: with working folder "" and bundle "/app/b/", "Img/A.png" becomes
    // "/app/b//Img/A.png". Standardize turns that into "/app/b/Img/A.png", so plain keeps those
    // capitals and lowered is "/app/b/img/a.png".
    if (n.empty() || n[0] != '/') n = (working.empty() ? s_bundleDirectory : working) + "/" + n;
    std::string path = Standardize(n);
    // ok is still false here, so the Make functions answer -1.
    if (path.size() > kPathLimit) return "";
    *ok = true;
    std::string lowered, plain;
    if (StartsWith(path, s_bundleDirectory)) {
        std::string rest = path.substr(s_bundleDirectory.size());
        if (working.empty()) {
            plain = s_bundleDirectory + rest;
            lowered = s_bundleDirectory + Lowered(rest);
        } else if (StartsWith(path, working)) {
            plain = path;
            lowered = working + Lowered(path.substr(working.size()));
        } else {
            // A bundle path outside the working folder is moved onto it. With working "/w" and
            // path "/app/b/Img/A.png", lowered is "/w/img/a.png".
            std::string w = working.back() == '/' ? working : working + "/";
            plain = w + rest;
            lowered = w + Lowered(rest);
        }
    } else if (StartsWith(path, working)) {
        plain = path;
        lowered = working + Lowered(path.substr(working.size()));
    } else {
        // ok is already true, so the Make functions answer 0 with an empty destination.
        // Standardize also drops the trailing '/', so an empty name lands here, because "/app/b"
        // does not start with "/app/b/".
        return "";
    }
    // Files delivered with their own capitals are still found under the name
    // as given when no lower-case copy exists.
    if (lowered != plain && !Opens(lowered) && Opens(plain)) return plain;
    return lowered;
}
}  // namespace

void LoadSave_SetDirectories(const char* saveArea, const char* bundle) {
    s_saveDirectory = FolderOf(saveArea);
    s_bundleDirectory = FolderOf(bundle);
}

void LoadSave_SetWorkingDirectory(const char* directory) {
    // The folder is stored without FolderOf: it is neither made absolute nor given a trailing '/'.
    s_workingOverride = directory != nullptr;
    s_workingDirectory = directory ? directory : "";
}

int LoadSave_MakeSavePath(char* out, size_t size, const char* name) {
    bool ok;
    std::string path = SavePath(name, &ok);
    return ok ? Deliver(out, size, path) : Fail(out, size);
}

int LoadSave_MakeBundlePath(char* out, size_t size, const char* name) {
    bool ok;
    std::string path = BundlePath(name, &ok);
    return ok ? Deliver(out, size, path) : Fail(out, size);
}

std::string LoadSave_SavePath(const char* name) {
    bool ok;
    std::string path = SavePath(name, &ok);
    // SavePath never checks length itself; this comparison gives the same limit Deliver applies to
    // the Make functions.
    return ok && path.size() <= kPathLimit ? path : std::string();
}

std::string LoadSave_BundlePath(const char* name) {
    bool ok;
    std::string path = BundlePath(name, &ok);
    return ok && path.size() <= kPathLimit ? path : std::string();
}

std::string LoadSave_SaveAreaPath(const char* path) {
    // A path already inside the save area is kept as it is, length permitting. A null path reaches
    // LoadSave_SavePath and yields the empty text.
    if (path && StartsWith(path, s_saveDirectory)) return strlen(path) <= kPathLimit ? std::string(path) : std::string();
    return LoadSave_SavePath(path);
}

bool LoadSave_SaveFileExists(const char* name) {
    char path[kLoadSavePathMax];
    return LoadSave_MakeSavePath(path, sizeof path, name) == 0 && Opens(path);
}

bool LoadSave_BundleFileExists(const char* name, int) {
    char path[kLoadSavePathMax];
    return LoadSave_MakeBundlePath(path, sizeof path, name) == 0 && Opens(path);
}

// A name whose save path exists never consults the bundle rule.
bool LoadSave_FileExists(const char* path) { return LoadSave_SaveFileExists(path) || LoadSave_BundleFileExists(path); }

uint8_t* LoadSave_ReadFile(const char* path, size_t* size) {
    if (size) *size = 0;
    if (!path) return nullptr;
    FILE* f = fopen(path, "rb");
    struct stat info;
    // A folder is refused with errno set to EISDIR, so the log line names the reason.
    if (f && (fstat(fileno(f), &info) != 0 || S_ISDIR(info.st_mode))) {
        fclose(f);
        f = nullptr;
        errno = EISDIR;
    }
    if (!f) {
        g_pDebugConsole->Output("Unable to open file %s (%s)\n", path, strerror(errno));
        return nullptr;
    }
    setvbuf(f, nullptr, _IOFBF, 32768);
    fseek(f, 0, SEEK_END);
    long end = ftell(f);
    fseek(f, 0, SEEK_SET);
    // A failed ftell (-1) is treated as an empty file, which still gets a one-byte block holding
    // only the terminator.
    size_t length = end > 0 ? size_t(end) : 0;
    auto* block = static_cast<uint8_t*>(VN_Alloc(length + 1));
    size_t got = 0;
    while (got < length) {
        size_t n = fread(block + got, 1, length - got, f);
        // A short read is logged and the loop asks for the rest; a zero-byte read ends it, and
        // size then reports only the bytes read.
        if (n == 0) break;
        if (n < length - got) printf("read underflow detected\n");
        got += n;
    }
    fclose(f);
    block[got] = 0;
    if (size) *size = got;
    return block;
}

uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size) {
    char path[kLoadSavePathMax];
    // The result is not checked. On failure the buffer holds the empty text, which fopen does not
    // open, so the read fails with the log line.
    LoadSave_MakeSavePath(path, sizeof path, name);
    return LoadSave_ReadFile(path, size);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size) {
    char path[kLoadSavePathMax];
    LoadSave_MakeBundlePath(path, sizeof path, name);
    return LoadSave_ReadFile(path, size);
}

bool LoadSave_DeleteFile(const char* name) {
    char path[kLoadSavePathMax];
    // The path[0] test keeps an empty save path, possible when both the save folder and the name
    // are empty, from reaching remove.
    return LoadSave_MakeSavePath(path, sizeof path, name) == 0 && path[0] && remove(path) == 0;
}
