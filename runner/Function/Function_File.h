// The file built-ins. For now the INI group: one open INI file at a time.
#pragma once

class IniFile;

void InitFileFunctions();

// The open INI file of the built-ins, null when none is open.
IniFile* IniFile_Current();
// Closes the open INI file (written when changed); nothing when none is open.
void IniFile_CloseCurrent();

// Direct-call twins for compiled code.
void ini_open_native(const char* name);
double ini_read_real_native(const char* section, const char* key, double defaultValue);
void ini_write_real_native(const char* section, const char* key, double value);
