// The built-ins that work on names and directories: existence, deletion,
// renaming and copying of files, directories, file search over patterns, name
// splitting, program execution (refused here), the command-line parameters and
// the environment. Every name is relative to the save area; reads fall back to
// the bundle, writes always go to the save area.
#include <glob.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_CommandLine.h"
#include "Function/Function_File.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Support.h"

// Never set on this platform, so Platform_GetTempDirectory always returns a copy of the empty
// string.
const char* Platform_TempDirectoryText = "";

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Byte index of the last separator, npos when there is none. Separators are
// ASCII, so searching bytes finds the same place as searching code points.
size_t LastSeparator(const std::string& text) {
    // The `i-- > 0` form counts down from size-1 to 0 and does not run at all for an empty string.
    for (size_t i = text.size(); i-- > 0;)
        if (IsSeparator(text[i])) return i;
    return std::string::npos;
}

// An empty path is rejected without calling stat.
bool IsDirectory(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const char* NameArgument(SValue* args, int index) {
    const char* name = KLGS(args, index);
    return name ? name : "";
}

// ---- existence, deletion, renaming, copying --------------------------------------------

void F_file_exists(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(LoadSave_FileExists(NameArgument(args, 0)) ? 1 : 0);
}

void F_file_delete(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* name = NameArgument(args, 0);
    // Only save-area files are deleted; a file that exists only in the bundle yields 0 without any
    // delete being attempted.
    result.SetReal(LoadSave_SaveFileExists(name) && LoadSave_DeleteFile(name) ? 1 : 0);
}

void F_file_rename(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* name = NameArgument(args, 0);
    // When the source is not in the save area, the call returns without setting a result.
    if (!LoadSave_SaveFileExists(name)) return;
    const std::string from = LoadSave_SavePath(name);
    const std::string to = LoadSave_SavePath(NameArgument(args, 1));
    // Both names are resolved inside the save area; POSIX rename replaces an existing target.
    result.SetReal(!to.empty() && rename(from.c_str(), to.c_str()) == 0 ? 1 : 0);
}

void F_file_copy(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // -1 stands for any failure, and 0 is set only after the bytes are written.
    result.SetReal(-1);
    const char* name = NameArgument(args, 0);
    const char* newName = NameArgument(args, 1);
    std::string source;
    if (LoadSave_SaveFileExists(name))
        source = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        source = LoadSave_BundlePath(name);
    const std::string destination = LoadSave_SavePath(newName);
    // The destination's directories are made before the source is read, so they may remain even
    // when the copy fails.
    if (!destination.empty()) File_CreateDirectoriesFor(destination.c_str());
    size_t length = 0;
    uint8_t* bytes = source.empty() ? nullptr : LoadSave_ReadFile(source.c_str(), &length);
    // A second attempt, through the bundle reader, is made when the direct read of the resolved
    // path gave nothing.
    if (!bytes && LoadSave_BundleFileExists(name)) bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) {
        g_pDebugConsole->Output("Unable to open source file %s\n", name);
        return;
    }
    // The copy replaces the destination whole or not at all.
    const bool written = !destination.empty() && LoadSave_WriteFile(destination.c_str(), bytes, length);
    MemoryManager::Free(bytes);
    if (!written) {
        g_pDebugConsole->Output("Unable to open destination file %s\n", newName);
        return;
    }
    result.SetReal(0);
}

// ---- directories -------------------------------------------------------------------------

void F_directory_exists(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const char* name = NameArgument(args, 0);
    // A directory in either the save area or the bundle counts.
    result.SetReal(IsDirectory(LoadSave_SavePath(name)) || IsDirectory(LoadSave_BundlePath(name)) ? 1 : 0);
}

void F_directory_create(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const std::string path = LoadSave_SavePath(NameArgument(args, 0));
    result.SetReal(!path.empty() && CreateDirectories(path.c_str()) ? 1 : 0);
}

// Does nothing and sets no result.
void F_directory_destroy(SValue&, CInstance*, CInstance*, int, SValue*) {}

// ---- file search ------------------------------------------------------------------------

struct SFileSearch {
    // True only when find_first matched at least one name; find_next and find_close do nothing
    // while it is false.
    bool found = false;
    int32_t index = 0;
    std::vector<std::string> names;
};
SFileSearch s_search;

void AddMatches(const std::string& pattern, std::vector<std::string>& names) {
    if (pattern.empty()) return;
    glob_t matches{};
    // The pattern is a full path; a pattern with no matches returns nonzero and adds nothing, and
    // globfree is still called on the zeroed structure.
    if (glob(pattern.c_str(), 0, nullptr, &matches) == 0) {
        for (size_t i = 0; i < matches.gl_pathc; ++i) {
            // The file system's names are composed UTF-8 here already.
            const std::string name = Filename_Name(matches.gl_pathv[i]);
            if (name == "." || name == "..") continue;
            bool known = false;
            // Because the save area is searched first, its matches come first and bundle-only
            // names follow; the duplicate check is a linear scan.
            for (const std::string& n : names) known |= n == name;
            if (!known) names.push_back(name);
        }
    }
    globfree(&matches);
}

void F_file_find_first(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetString("");
    s_search = SFileSearch{};
    // Only the pattern is used; the second argument is not read.
    const char* mask = NameArgument(args, 0);
    AddMatches(LoadSave_SavePath(mask), s_search.names);
    AddMatches(LoadSave_BundlePath(mask), s_search.names);
    if (s_search.names.empty()) return;
    s_search.found = true;
    result.SetString(s_search.names[0].c_str());
}

void F_file_find_next(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetString("");
    if (!s_search.found) return;
    // For the names {"a", "b"}, find_first returns "a", the next call returns "b", and every later
    // call returns "". The INT32_MAX guard keeps repeated calls from overflowing the index.
    if (s_search.index < INT32_MAX) ++s_search.index;
    if (static_cast<size_t>(s_search.index) < s_search.names.size())
        result.SetString(s_search.names[static_cast<size_t>(s_search.index)].c_str());
}

void F_file_find_close(SValue&, CInstance*, CInstance*, int, SValue*) {
    if (s_search.found) s_search = SFileSearch{};
}

// Always 0, whatever the arguments.
void F_file_attributes(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(0); }

// ---- names --------------------------------------------------------------------------------

void F_filename_name(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetString(Filename_Name(NameArgument(args, 0)).c_str());
}

// The directory part of the name; for a bare name, that of the file's path in
// the save area or the bundle, empty when it is in neither.
std::string DirectoryOf(const char* name) {
    // "maps/level1.txt" gives "maps". A bare "save.ini" found in the save area gives the directory
    // of its full save-area path.
    std::string dir = Filename_Directory(name);
    if (!dir.empty()) return dir;
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    return path.empty() ? std::string() : Filename_Directory(path.c_str());
}

void F_filename_path(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const std::string dir = DirectoryOf(NameArgument(args, 0));
    // "maps" becomes "maps/", and an empty directory stays empty.
    result.SetString(dir.empty() ? "" : (dir + "/").c_str());
}

void F_filename_dir(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    std::string dir = DirectoryOf(NameArgument(args, 0));
    // A trailing separator left by a doubled one is dropped: "a//b" gives "a/" from
    // Filename_Directory and then "a". A lone "/" is kept.
    if (dir.size() > 1 && IsSeparator(dir.back())) dir.pop_back();
    result.SetString(dir.c_str());
}

void F_filename_drive(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The name comes back unchanged.
    result.SetString(NameArgument(args, 0));
}

void F_filename_ext(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetString(Filename_Extension(NameArgument(args, 0)).c_str());
}

void F_filename_change_ext(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const std::string name = NameArgument(args, 0);
    const std::string extension = NameArgument(args, 1);
    const size_t dot = name.rfind('.');
    // With a dot present, the extension replaces everything from the last dot: "a.png" with ".jpg"
    // gives "a.jpg". Without a dot, a missing leading dot is supplied, so "a" with "jpg" also
    // gives "a.jpg".
    if (dot != std::string::npos)
        result.SetString((name.substr(0, dot) + extension).c_str());
    else if (!extension.empty() && extension[0] != '.')
        result.SetString((name + "." + extension).c_str());
    else
        result.SetString((name + extension).c_str());
}

// ---- programs, parameters, environment -----------------------------------------------------

// The platform's program hook: this platform cannot start programs.
bool StartProgram(const char* program) {
    // Always reports on the console and returns false.
    char* directory = IOS_GetCurrentDirectory();
    Code_Free(directory);
    g_pDebugConsole->Output("Cannot execute %s\n", program);
    return false;
}

void F_execute_program(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    StartProgram(NameArgument(args, 0));
    // Always -1, since no program can be started.
    result.SetReal(-1);
}

void F_execute_shell(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    StartProgram(NameArgument(args, 0));
    result.SetReal(-1);
}

void F_parameter_count(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(static_cast<double>(g_Startup.arguments.size()));
}

void F_parameter_string(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t n = KLGI32(args, 0);
    // Index 0 is the first stored argument; negative or too-large indices give "".
    const bool inside = n >= 0 && static_cast<size_t>(n) < g_Startup.arguments.size();
    result.SetString(inside ? g_Startup.arguments[static_cast<size_t>(n)].c_str() : "");
}

void F_environment_get_variable(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The value is a copy that is freed once the result is set; an unset variable gives "".
    char* value = Platform_GetEnv(NameArgument(args, 0));
    result.SetString(value ? value : "");
    MemoryManager::Free(value);
}

}  // namespace

std::string Filename_Name(const char* name) {
    const std::string text = name ? name : "";
    const size_t at = LastSeparator(text);
    // "a/b\\c.txt" gives "c.txt".
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string Filename_Directory(const char* name) {
    const std::string text = name ? name : "";
    const size_t at = LastSeparator(text);
    // "a/b/c" gives "a/b", and "/x" gives "" because its only separator is at index 0.
    return at == std::string::npos || at == 0 ? std::string() : text.substr(0, at);
}

std::string Filename_Extension(const char* name) {
    const std::string text = name ? name : "";
    const size_t dot = text.rfind('.');
    // Only the last dot counts: "a.tar.gz" gives ".gz".
    return dot == std::string::npos ? std::string() : text.substr(dot);
}

bool CreateDirectories(const char* path) {
    std::string p = path ? path : "";
    if (p.empty()) return false;
    // A trailing separator is dropped so that the parent lookup below finds the real parent.
    if (p.size() > 1 && IsSeparator(p.back())) p.pop_back();
    // Paths shorter than three characters, such as "/" or "C:", are treated as already present.
    if (p.size() < 3 || IsDirectory(p)) return true;
    const std::string parent = Filename_Directory(p.c_str());
    if (parent == p) return true;
    // Recursion makes parents first. For "/var/a/b" with only "/var" present, the call for "/var"
    // returns true, "/var/a" is made, then "b" is made, and the result is true.
    const bool made = !parent.empty() && CreateDirectories(parent.c_str());
    if (IsDirectory(p)) return made;
    // EEXIST with an existing directory also counts as success, covering a directory that appeared
    // between the check and mkdir.
    return mkdir(p.c_str(), 0775) == 0 || (errno == EEXIST && IsDirectory(p));
}

bool File_CreateDirectoriesFor(const char* path) {
    const std::string dir = Filename_Directory(path);
    // A bare file name has no folder part and yields true without creating anything.
    return dir.empty() || CreateDirectories(dir.c_str());
}

void FileName_Init() { s_search = SFileSearch{}; }

// Returns a fresh copy, so the caller must free it with Code_Free as the header says.
char* Platform_GetTempDirectory() { return String_Dup(Platform_TempDirectoryText ? Platform_TempDirectoryText : ""); }

void RegisterFileSystemFunctions() {
    Code_RegisterBuiltin("file_exists", F_file_exists, 1);
    Code_RegisterBuiltin("file_delete", F_file_delete, 1);
    Code_RegisterBuiltin("file_rename", F_file_rename, 2);
    Code_RegisterBuiltin("file_copy", F_file_copy, 2);
    Code_RegisterBuiltin("directory_exists", F_directory_exists, 1);
    Code_RegisterBuiltin("directory_create", F_directory_create, 1);
    Code_RegisterBuiltin("directory_destroy", F_directory_destroy, 1);
    Code_RegisterBuiltin("file_find_first", F_file_find_first, 2);
    Code_RegisterBuiltin("file_find_next", F_file_find_next, 0);
    Code_RegisterBuiltin("file_find_close", F_file_find_close, 0);
    Code_RegisterBuiltin("file_attributes", F_file_attributes, 2);
    Code_RegisterBuiltin("filename_name", F_filename_name, 1);
    Code_RegisterBuiltin("filename_path", F_filename_path, 1);
    Code_RegisterBuiltin("filename_dir", F_filename_dir, 1);
    Code_RegisterBuiltin("filename_drive", F_filename_drive, 1);
    Code_RegisterBuiltin("filename_ext", F_filename_ext, 1);
    Code_RegisterBuiltin("filename_change_ext", F_filename_change_ext, 2);
    Code_RegisterBuiltin("execute_program", F_execute_program, 3);
    Code_RegisterBuiltin("execute_shell", F_execute_shell, 2);
    Code_RegisterBuiltin("parameter_count", F_parameter_count, 0);
    Code_RegisterBuiltin("parameter_string", F_parameter_string, 1);
    Code_RegisterBuiltin("environment_get_variable", F_environment_get_variable, 1);
}
