/*
 * Keeps at most one open INI file, shared by the INI built-ins and their direct-call twins, and
 * registers the file, INI, HTTP and JSON built-ins. Opening a file by name or from text first
 * flushes and closes the current one, then replaces it. ini_close hands back the flushed text and
 * drops the file. Every read, write and delete asks OpenFile for the current file; when none is
 * open it reports an error that names the operation, and the call does nothing further. Reals are
 * stored as "%f" text and read back with atof.
 */
#include "Function/Function_File.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Base/IniFile.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Json.h"
#include "Function/Function_Http.h"
#include "Debug/Debug_Link.h"
#include "Platform/MemoryManager.h"

namespace {

// Owns the open INI file; null means none is open, and reset destroys the file after its callers
// have flushed it.
std::unique_ptr<IniFile> s_ini;

constexpr const char* kReadError = "Trying to read from undefined INI file";
constexpr const char* kWriteError = "Trying to write to undefined INI file";
constexpr const char* kChangeError = "Trying to change undefined INI file";

// Reports the operation's error text and still returns null, so each caller must test the pointer
// before using it.
IniFile* OpenFile(const char* error) {
    if (!s_ini) Code_Error_Report(error, false);
    return s_ini.get();
}

void WriteReal(const char* section, const char* key, double value) {
    IniFile* ini = OpenFile(kWriteError);
    if (!ini) return;
    char text[512];
    // "%f" always gives six decimals, so 0.1 is stored as "0.100000". Even the largest double is
    // about 317 characters in this form, so 512 bytes always fit.
    snprintf(text, sizeof text, "%f", value);
    ini->WriteString(section, key, text);
}

double ReadReal(const char* section, const char* key, double defaultValue) {
    IniFile* ini = OpenFile(kReadError);
    if (!ini) return defaultValue;
    const char* value = ini->FindKey(section, key);
    // Only a missing key yields the default; a present but non-numeric value such as "abc" reads
    // as 0 through atof.
    return value ? atof(value) : defaultValue;
}

// ini_open_native ignores a null or empty name, so in that case the previously open file stays
// current.
void F_ini_open(SValue&, CInstance*, CInstance*, int, SValue* args) { ini_open_native(KLGS(args, 0)); }

void F_ini_open_from_string(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // The previous file is flushed before it is replaced; a null text opens an empty document.
    IniFile_CloseCurrent();
    const char* text = KLGS(args, 0);
    s_ini = std::make_unique<IniFile>();
    s_ini->OpenFromString(text ? text : "");
}

void F_ini_close(SValue& result, CInstance*, CInstance*, int, SValue*) {
    // With no file open, the result is the empty string and no error is reported, unlike the other
    // INI calls.
    if (!s_ini) {
        result.SetString("");
        return;
    }
    // The flushed text is taken before reset destroys the file, and it becomes the call's result.
    const std::string text = s_ini->Flush();
    s_ini.reset();
    result.SetString(text.c_str());
}

void F_ini_read_string(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    IniFile* ini = OpenFile(kReadError);
    // With no file open the result is left untouched.
    if (!ini) return;
    if (const char* value = ini->FindKey(KLGS(args, 0), KLGS(args, 1))) {
        result.SetString(value);
        return;
    }
    // When the key is absent, the third argument of any kind is rendered as text: the buffer
    // starts null and empty, AppendText grows it, and VN_Free releases it once the result is set.
    char* text = nullptr;
    int position = 0, capacity = 0;
    args[2].AppendText(text, position, capacity);
    result.SetString(text ? text : "");
    VN_Free(text);
}

void F_ini_read_real(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(ReadReal(KLGS(args, 0), KLGS(args, 1), KLGR(args, 2)));
}

void F_ini_write_string(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (IniFile* ini = OpenFile(kWriteError)) ini->WriteString(KLGS(args, 0), KLGS(args, 1), KLGS(args, 2));
}

void F_ini_write_real(SValue&, CInstance*, CInstance*, int, SValue* args) {
    WriteReal(KLGS(args, 0), KLGS(args, 1), KLGR(args, 2));
}

void F_ini_key_exists(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Yields 1 when the key is present and 0 otherwise; nothing is set when no file is open.
    if (IniFile* ini = OpenFile(kReadError)) result.SetReal(ini->FindKey(KLGS(args, 0), KLGS(args, 1)) ? 1 : 0);
}

void F_ini_section_exists(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (IniFile* ini = OpenFile(kReadError)) result.SetReal(ini->FindSection(KLGS(args, 0)) ? 1 : 0);
}

void F_ini_key_delete(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (IniFile* ini = OpenFile(kChangeError)) ini->DeleteKey(KLGS(args, 0), KLGS(args, 1));
}

void F_ini_section_delete(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (IniFile* ini = OpenFile(kChangeError)) ini->DeleteSection(KLGS(args, 0));
}

}  // namespace

// A non-owning pointer; it becomes invalid once the file is closed or replaced.
IniFile* IniFile_Current() { return s_ini.get(); }

// The flushed text is discarded here, unlike in ini_close, which returns it.
void IniFile_CloseCurrent() {
    if (!s_ini) return;
    s_ini->Flush();
    s_ini.reset();
}

void ini_open_native(const char* name) {
    // A null or empty name returns before anything is closed, so the current file survives a bad
    // open.
    if (!name || !*name) return;
    IniFile_CloseCurrent();
    s_ini = std::make_unique<IniFile>(name);
}

double ini_read_real_native(const char* section, const char* key, double defaultValue) {
    return ReadReal(section, key, defaultValue);
}

void ini_write_real_native(const char* section, const char* key, double value) { WriteReal(section, key, value); }

void InitFileFunctions() {
    // RegisterFileHandleFunctions also resets every file handle before registering, so this call
    // starts with all slots free.
    RegisterFileHandleFunctions();
    RegisterFileSystemFunctions();
    Code_RegisterBuiltin("ini_open_from_string", F_ini_open_from_string, 1);
    Code_RegisterBuiltin("ini_open", F_ini_open, 1);
    Code_RegisterBuiltin("ini_close", F_ini_close, 0);
    Code_RegisterBuiltin("ini_read_string", F_ini_read_string, 3);
    Code_RegisterBuiltin("ini_read_real", F_ini_read_real, 3);
    Code_RegisterBuiltin("ini_write_string", F_ini_write_string, 3);
    Code_RegisterBuiltin("ini_write_real", F_ini_write_real, 3);
    Code_RegisterBuiltin("ini_key_exists", F_ini_key_exists, 2);
    Code_RegisterBuiltin("ini_section_exists", F_ini_section_exists, 1);
    Code_RegisterBuiltin("ini_key_delete", F_ini_key_delete, 2);
    Code_RegisterBuiltin("ini_section_delete", F_ini_section_delete, 1);
    Code_RegisterBuiltin("http_post_string", F_http_post_string, 2);
    Code_RegisterBuiltin("http_get", F_http_get, 1);
    Code_RegisterBuiltin("http_get_file", F_http_get_file, 2);
    Code_RegisterBuiltin("http_request", F_http_request, 4);
    Code_RegisterBuiltin("http_get_request_crossorigin", F_http_get_request_crossorigin, 0);
    Code_RegisterBuiltin("http_set_request_crossorigin", F_http_set_request_crossorigin, 1);
    RegisterJsonFunctions();
}
