// The file group of built-ins (InitFileFunctions registers all of them): file
// handles, names and directories, INI files, the HTTP names, JSON, CSV and ZIP.
// Also the small path helpers other areas call.
#pragma once
#include <string>

class IniFile;

void InitFileFunctions();
// The handle built-ins and the name and directory built-ins, in their order.
void RegisterFileHandleFunctions();
void RegisterFileSystemFunctions();
// Closes every open binary, text and implicit file; write handles save their
// content first.
void File_ResetHandles();
// At the game's end: File_ResetHandles, then the asynchronous job list is
// forgotten.
void File_CloseAll();

// ---- path helpers -------------------------------------------------------------------
// Separators are '/' and '\\'. The text after the last separator (all of it
// when there is none).
std::string Filename_Name(const char* name);
// The text before the last separator; empty when there is none or when it is
// the first character.
std::string Filename_Directory(const char* name);
// From the last dot to the end, the dot included; empty without a dot.
std::string Filename_Extension(const char* name);
// At each runner start: no file search is open, so a search left by the run
// before a restart is forgotten (game end frees nothing of the helpers).
void FileName_Init();
// Makes the directory and its missing parents (0775); true when it exists after.
bool CreateDirectories(const char* path);
// CreateDirectories of the folder part of a file path.
bool File_CreateDirectoriesFor(const char* path);
// The platform's temporary-directory text (a tracked copy, Code_Free); this
// platform never sets it, so it is empty.
char* Platform_GetTempDirectory();
extern const char* Platform_TempDirectoryText;

// The open INI file of the built-ins, null when none is open.
IniFile* IniFile_Current();
// Closes the open INI file (written when changed); nothing when none is open.
void IniFile_CloseCurrent();

// Direct-call twins for compiled code.
void ini_open_native(const char* name);
double ini_read_real_native(const char* section, const char* key, double defaultValue);
void ini_write_real_native(const char* section, const char* key, double value);
