// Where files live: the save area, where everything is written and where a
// name is looked for first, and the application bundle, read-only, where a
// file delivered with the game is found when the save area has none. On top
// of the two path rules: whole-file reading, existence tests and deletion.
// (Whole-file writing is LoadSave_WriteFile in Base/LoadSave_File.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Longest path the rules build, terminator included. A longer result fails.
constexpr size_t kLoadSavePathMax = 2048;

// The save area and the bundle. A relative folder is taken from the current
// directory ("" leaves names relative to it); a '/' is appended when missing.
void LoadSave_SetDirectories(const char* saveArea, const char* bundle);
// The working directory the bundle rule looks in; null follows the runner's
// working_directory (the game file's folder), "" means none.
void LoadSave_SetWorkingDirectory(const char* directory);

// Save path of a name: an absolute name inside the working directory moves into
// the save area, another absolute name stays as it is, a relative name goes
// into the save area; backslashes become '/'. Returns 0, or -1 with an empty
// destination for a null name, a relative name whose ".." parts climb out of
// the save area, or a result that does not fit (size or kLoadSavePathMax).
int LoadSave_MakeSavePath(char* out, size_t size, const char* name);
// Bundle path of a name: the standardised path with the part inside the bundle
// lower-cased and spaces made '_', looked for in the working directory. When
// that file is absent but the name as given exists there, that is the path.
// Returns 0, or -1 with an empty destination as above; a name outside both the
// bundle and the working directory gives 0 and the empty path.
int LoadSave_MakeBundlePath(char* out, size_t size, const char* name);

// The same as texts of any length up to kLoadSavePathMax - 1 characters; the
// empty text where the functions above fail.
std::string LoadSave_SavePath(const char* name);
std::string LoadSave_BundlePath(const char* name);

// Where a write of an already resolved path goes: a path in the save area
// stays as it is, any other takes the save rule (so a bundle file's path in the
// working directory moves into the save area). Empty where the rule fails.
std::string LoadSave_SaveAreaPath(const char* path);

// 1 when the save (bundle) path of the name opens for reading.
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name, int flags = 0);
// The name in the save area, else in the bundle.
bool LoadSave_FileExists(const char* path);

// The whole file in a new block (MemoryManager) with a zero byte after the
// data; the caller frees it. Null when the file does not open.
uint8_t* LoadSave_ReadFile(const char* path, size_t* size);
uint8_t* LoadSave_ReadSaveFile(const char* name, size_t* size);
uint8_t* LoadSave_ReadBundleFile(const char* name, size_t* size);

// Removes the file at the save path of the name; true when it was removed.
bool LoadSave_DeleteFile(const char* name);
