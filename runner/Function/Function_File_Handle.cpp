// The file handle built-ins: binary files byte by byte, text files by strings,
// numbers and lines (both held whole in memory, SFileHandle), and the implicit
// text file of the older family, which reads and writes through a C stream.
#include <cstdio>
#include <cstring>
#include <string>

#include "Base/LoadSave_File.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_File.h"
#include "IO/iPad/LoadSave.h"
#include "IO/iPad/LoadSave_FileHandle.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_HttpJobs.h"

namespace {

// Because both slot searches start at 1, at most 31 binary files and 31 text files can be open at
// once.
constexpr int kFileSlots = 32;  // ids 1..31; entry 0 of the text table is the implicit file

constexpr int TEXT_CLOSED = 0, TEXT_READING = 1, TEXT_WRITING = 2;

struct SBinaryFile {
    std::string name;
    // The number passed to file_bin_open: 0 opens "rb", 1 opens "wb", and any other value opens
    // "rw". Reads accept modes 0 and 2 only, and writes accept 1 and 2 only.
    int32_t mode = 0;
    SFileHandle* handle = nullptr;
    // Set only once a handle has actually been opened; slot searches and id lookups test this flag
    // alone.
    bool open = false;
};

struct STextFile {
    std::string name;
    SFileHandle* handle = nullptr;
    // Decides which calls accept the slot: TextIn matches one exact state, so a file open for
    // writing fails every read call.
    int32_t state = TEXT_CLOSED;
};

SBinaryFile s_binary[kFileSlots];
STextFile s_text[kFileSlots];
// The implicit file (text entry 0 of the older family).
FILE* s_implicit = nullptr;
// Kept apart from s_text[0].state; the implicit file's calls test only this value.
int32_t s_implicitState = TEXT_CLOSED;

void Error(const char* text) { Code_Error_Report(text, false); }

// Returns the lowest closed id; when all 31 are in use it reports the error and returns -1, which
// callers turn into a -1 result.
int FreeBinarySlot() {
    for (int id = 1; id < kFileSlots; ++id)
        if (!s_binary[id].open) return id;
    Error("Cannot open another file (maximum exceeded).");
    return -1;
}

int FreeTextSlot() {
    for (int id = 1; id < kFileSlots; ++id)
        if (s_text[id].state == TEXT_CLOSED) return id;
    Error("Cannot open another file (maximum exceeded).");
    return -1;
}

// Null for id 0, a negative id, an id of 32 or more, or a closed slot, so every caller's error
// path covers bad ids too.
SBinaryFile* OpenBinary(int32_t id) {
    return id >= 1 && id < kFileSlots && s_binary[id].open ? &s_binary[id] : nullptr;
}

STextFile* TextIn(int32_t id, int32_t state) {
    return id >= 1 && id < kFileSlots && s_text[id].state == state ? &s_text[id] : nullptr;
}

// Keeps the name and mode; only File_ResetHandles clears the whole entry.
void CloseBinary(SBinaryFile& file) {
    LoadSave_FClose(file.handle);
    file.handle = nullptr;
    file.open = false;
}

// Unlike a binary close, this also clears the name.
void CloseText(STextFile& file) {
    LoadSave_FClose(file.handle);
    file.handle = nullptr;
    file.name.clear();
    file.state = TEXT_CLOSED;
}

// The save-area path when the file is there, else the bundle path when it is
// there, else the save-area path.
std::string ResolvedPath(const char* name) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_SavePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(name);
    return LoadSave_SavePath(name);
}

const char* NameArgument(SValue* args, int index) {
    const char* name = KLGS(args, index);
    return name ? name : "";
}

// ---- binary files ---------------------------------------------------------------------

void F_file_bin_open(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The -1 result stands for every failure path below.
    result.SetReal(-1);
    const char* name = NameArgument(args, 0);
    const int32_t mode = KLGI32(args, 1);
    const int id = FreeBinarySlot();
    if (id < 0) return;
    SBinaryFile& file = s_binary[id];
    file.name = ResolvedPath(name);
    // Missing parent directories are made only for the writing modes, before the open.
    if (mode != 0) File_CreateDirectoriesFor(file.name.c_str());
    // An empty resolved path skips the open and lands in the error branch.
    file.handle = file.name.empty() ? nullptr : LoadSave_FOpen(file.name.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
    if (!file.handle) {
        // The message shows the name as the script gave it, not the resolved path.
        g_pDebugConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    file.mode = mode;
    file.open = true;
    result.SetReal(id);
}

void F_file_bin_rewrite(SValue&, CInstance*, CInstance*, int, SValue* args) {
    SBinaryFile* file = OpenBinary(KLGI32(args, 0));
    if (!file) return Error("Trying to rewrite unopened file.");
    LoadSave_FClose(file->handle);
    // Reopens the stored path with "wb+", which truncates the file to empty.
    file->handle = LoadSave_FOpen(file->name.c_str(), "wb+");
    if (!file->handle) {
        // Nothing to write through: the entry is freed rather than left open
        // on a missing handle that every later call would read.
        CloseBinary(*file);
        return Error("Trying to rewrite a file that could not be reopened.");
    }
    file->handle->Seek(0, 0);
    // The file counts as write-only afterwards, even if it was opened in mode 2, so later byte
    // reads fail.
    file->mode = 1;
}

void F_file_bin_close(SValue&, CInstance*, CInstance*, int, SValue* args) {
    SBinaryFile* file = OpenBinary(KLGI32(args, 0));
    if (!file) return Error("Trying to close unopened file.");
    CloseBinary(*file);
}

void F_file_bin_position(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SBinaryFile* file = OpenBinary(KLGI32(args, 0));
    if (!file) return Error("File is not opened.");
    result.SetReal(static_cast<double>(file->handle->Position()));
}

void F_file_bin_size(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SBinaryFile* file = OpenBinary(KLGI32(args, 0));
    if (!file) return Error("File is not opened.");
    result.SetReal(static_cast<double>(file->handle->Size()));
}

void F_file_bin_seek(SValue&, CInstance*, CInstance*, int, SValue* args) {
    SBinaryFile* file = OpenBinary(KLGI32(args, 0));
    if (!file) return Error("File is not opened.");
    // The position comes from the second argument converted to int32.
    file->handle->Seek(KLGI32(args, 1), 0);
}

void F_file_bin_read_byte(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SBinaryFile* file = OpenBinary(KLGI32(args, 0));
    if (!file) return Error("File is not opened.");
    uint8_t byte = 0;
    // The mode is checked first, so no byte is consumed from a write-only file; every failure
    // reports and yields 0.
    if ((file->mode != 0 && file->mode != 2) || file->handle->ReadBytes(&byte, 1) != 1) {
        Error("Error reading byte.");
        result.SetReal(0);
        return;
    }
    result.SetReal(byte);
}

void F_file_bin_write_byte(SValue&, CInstance*, CInstance*, int, SValue* args) {
    SBinaryFile* file = OpenBinary(KLGI32(args, 0));
    if (!file) return Error("File is not opened.");
    // Only the low 8 bits are kept: 300 is written as 44, and -1 as 255.
    const uint8_t byte = static_cast<uint8_t>(KLGI32(args, 1));
    // In mode 0 or any mode other than 1 and 2, the write does nothing and reports no error.
    if (file->mode == 1 || file->mode == 2) file->handle->WriteBytes(&byte, 1);
}

// ---- text files ---------------------------------------------------------------------------

void F_file_text_open_from_string(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    const SValue& text = args[0];
    // A non-string argument yields -1 after a console message; no slot is taken.
    if (text.Kind() != VALUE_STRING) {
        g_pDebugConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const int id = FreeTextSlot();
    if (id < 0) return;
    STextFile& file = s_text[id];
    file.handle = new SFileHandle;
    // Copies the text only up to its first NUL byte; a null string leaves the content empty.
    if (text.pString && text.pString->text)
        file.handle->content.assign(text.pString->text, text.pString->text + strlen(text.pString->text));
    file.handle->text = true;
    file.name = "FileFromString";
    // A string file can only be read, never written.
    file.state = TEXT_READING;
    result.SetReal(id);
}

void F_file_text_open_read(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    const char* name = NameArgument(args, 0);
    const int id = FreeTextSlot();
    if (id < 0) return;
    std::string path;
    // Unlike the binary open, there is no save-area fallback: a name found in neither place leaves
    // the path empty and the result -1.
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    if (path.empty()) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    STextFile& file = s_text[id];
    file.name = path;
    file.handle = LoadSave_FOpen(path.c_str(), "rt");
    // On failure the slot keeps its name but its state stays closed, so FreeTextSlot, which tests
    // only the state, can hand it out again.
    if (!file.handle) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    file.state = TEXT_READING;
    result.SetReal(id);
}

// Shared by write and append; the result stays -1 unless a slot and a save-area path are found.
void OpenTextForWriting(SValue& result, const char* name, bool append) {
    result.SetReal(-1);
    const int id = FreeTextSlot();
    if (id < 0) return;
    // Text is always written to the save area, never to the bundle.
    const std::string path = LoadSave_SavePath(name);
    if (path.empty()) {
        g_pDebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    File_CreateDirectoriesFor(path.c_str());
    STextFile& file = s_text[id];
    file.name = path;
    // "w" empties an existing file, while "a+" keeps its content and adds to it.
    std::string mode = append ? "a+" : "w";
    // For appending to a file that exists only in the bundle, the bundle's bytes are first written
    // into a fresh save-area file. That handle then stays open for the appending. If the bundle
    // read fails, the open below uses "a+" instead.
    if (append && !LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
        // The bundle's copy is the starting content; the bundle stays untouched.
        size_t length = 0;
        if (uint8_t* bytes = LoadSave_ReadBundleFile(name, &length)) {
            file.handle = LoadSave_FOpen(path.c_str(), "w");
            file.handle->WriteBytes(bytes, static_cast<int64_t>(length));
            MemoryManager::Free(bytes);
        }
    }
    // Skipped when the bundle copy above already produced a handle.
    if (!file.handle) file.handle = LoadSave_FOpen(path.c_str(), mode.c_str());
    file.state = TEXT_WRITING;
    result.SetReal(id);
}

void F_file_text_open_write(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    OpenTextForWriting(result, NameArgument(args, 0), false);
}

void F_file_text_open_append(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    OpenTextForWriting(result, NameArgument(args, 0), true);
}

void F_file_text_close(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = KLGI32(args, 0);
    // Ids outside 1..31 report an error; an in-range id that is already closed is ignored
    // silently.
    if (id < 1 || id >= kFileSlots) return Error("Trying to close text file that has not been opened.");
    if (s_text[id].state != TEXT_CLOSED) CloseText(s_text[id]);
}

SFileHandle* Reading(SValue* args) {
    STextFile* file = TextIn(KLGI32(args, 0), TEXT_READING);
    // The error is reported for a bad id, a closed slot, and a slot open for writing alike.
    if (!file) Error("File is not opened for reading.");
    return file ? file->handle : nullptr;
}

SFileHandle* Writing(SValue* args) {
    STextFile* file = TextIn(KLGI32(args, 0), TEXT_WRITING);
    if (!file) Error("File not opened for writing.");
    return file ? file->handle : nullptr;
}

void F_file_text_read_string(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SFileHandle* handle = Reading(args);
    if (!handle) return;
    // For example, with content "ab\ncd" at position 0 this returns "ab" and leaves the position
    // on the '\n'. A second call then returns "" until readln or another call moves past the line
    // end.
    std::string text;
    while (true) {
        const int c = handle->ReadChar();
        if (c == -1) {
            // A real 0xFF byte is skipped; the end of the content ends the string.
            if (handle->position > handle->Size()) {
                handle->position = handle->Size();
                break;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            --handle->position;  // the line end stays unread
            break;
        }
        text += static_cast<char>(c);
    }
    result.SetString(text.c_str());
}

void F_file_text_read_real(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (SFileHandle* handle = Reading(args)) result.SetReal(handle->ReadReal());
}

void F_file_text_readln(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SFileHandle* handle = Reading(args);
    if (!handle) return;
    // The whole line at once: up to and including its LF, or to the end.
    std::string text;
    // At the end of the content the result is the empty string.
    if (!handle->AtEnd()) {
        const uint8_t* start = handle->content.data() + handle->position;
        const size_t left = static_cast<size_t>(handle->Size() - handle->position);
        const void* lf = memchr(start, '\n', left);
        // With "ab\r\ncd" left, memchr finds the LF at offset 3, so the result is "ab\r\n" and the
        // position advances by 4. The last line "cd" has no LF, so its whole remaining length of 2
        // is taken.
        const size_t length = lf ? static_cast<size_t>(static_cast<const uint8_t*>(lf) - start) + 1 : left;
        text.assign(reinterpret_cast<const char*>(start), length);
        handle->position += static_cast<int64_t>(length);
    }
    result.SetString(text.c_str());
}

void F_file_text_eof(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (SFileHandle* handle = Reading(args)) result.SetReal(handle->AtEnd() ? 1 : 0);
}

void F_file_text_eoln(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    if (SFileHandle* handle = Reading(args)) result.SetReal(handle->AtLineEnd() ? 1 : 0);
}

void F_file_text_write_string(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (SFileHandle* handle = Writing(args)) handle->WriteText(KLGS(args, 1));
}

void F_file_text_write_real(SValue&, CInstance*, CInstance*, int, SValue* args) {
    SFileHandle* handle = Writing(args);
    if (!handle) return;
    char text[64];
    // "%g" keeps six significant digits, and the trailing space separates consecutive numbers:
    // 3.14159265 becomes "3.14159 " and 1e7 becomes "1e+07 ".
    snprintf(text, sizeof text, "%g ", KLGR(args, 1));
    handle->WriteText(text);
}

void F_file_text_writeln(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (SFileHandle* handle = Writing(args)) handle->WriteText("\n");
}

// ---- the implicit file -------------------------------------------------------------------

// Longest text the implicit file's string reads return.
constexpr int kImplicitLineMax = 1023;

// Can be called when nothing is open; it always leaves the implicit file closed with an empty name
// in text entry 0.
void CloseImplicit() {
    if (s_implicit) fclose(s_implicit);
    s_implicit = nullptr;
    s_text[0].name.clear();
    s_implicitState = TEXT_CLOSED;
}

// On an empty path or a failed fopen, the state stays closed because every caller has already run
// CloseImplicit, so later reads and writes report their errors.
void OpenImplicit(const std::string& path, const char* mode, int32_t state) {
    if (path.empty()) return;
    s_implicit = fopen(path.c_str(), mode);
    if (!s_implicit) return;
    s_text[0].name = path;
    s_implicitState = state;
}

void F_file_open_read(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Closing first means a name found nowhere leaves no implicit file open at all.
    CloseImplicit();
    const char* name = NameArgument(args, 0);
    // Like every other file name: the save area first, then the bundle.
    if (LoadSave_SaveFileExists(name))
        OpenImplicit(LoadSave_SavePath(name), "r", TEXT_READING);
    else if (LoadSave_BundleFileExists(name))
        OpenImplicit(LoadSave_BundlePath(name), "r", TEXT_READING);
}

void OpenImplicitForWriting(const char* name, const char* mode) {
    CloseImplicit();
    // Writes always target the save area, and missing directories are made first.
    const std::string path = LoadSave_SavePath(name);
    if (path.empty()) return;
    File_CreateDirectoriesFor(path.c_str());
    OpenImplicit(path, mode, TEXT_WRITING);
}

void F_file_open_write(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // "w+" empties the file, while "a+" below keeps the content and appends to it.
    OpenImplicitForWriting(NameArgument(args, 0), "w+");
}

void F_file_open_append(SValue&, CInstance*, CInstance*, int, SValue* args) {
    OpenImplicitForWriting(NameArgument(args, 0), "a+");
}

void F_file_close(SValue&, CInstance*, CInstance*, int, SValue*) { CloseImplicit(); }

bool ImplicitReading() {
    if (s_implicitState == TEXT_READING) return true;
    Error("File not opened for reading.");
    return false;
}

bool ImplicitWriting() {
    if (s_implicitState == TEXT_WRITING) return true;
    Error("File not opened for writing.");
    return false;
}

void F_file_eof(SValue& result, CInstance*, CInstance*, int, SValue*) {
    if (s_implicitState != TEXT_READING) return Error("File is not opened for reading.");
    // feof only turns true after a read has run into the end, so right after the last character
    // has been read this still yields 0.
    result.SetReal(feof(s_implicit) ? 1 : 0);
}

void F_file_read_string(SValue& result, CInstance*, CInstance*, int, SValue*) {
    if (!ImplicitReading()) return;
    std::string text;
    // Stops at 1023 characters, at a line end, or at EOF. The line-end character is consumed but
    // not returned, so after "\r\n" the '\n' is still waiting and the next call returns "".
    for (int c; text.size() < kImplicitLineMax && (c = fgetc(s_implicit)) != EOF;) {
        if (c == '\n' || c == '\r') break;
        text += static_cast<char>(c);
    }
    result.SetString(text.c_str());
}

void F_file_read_real(SValue& result, CInstance*, CInstance*, int, SValue*) {
    if (!ImplicitReading()) return;
    double value = 0;
    // fscanf skips leading whitespace, line ends included; when no number can be parsed the result
    // is 0.
    if (fscanf(s_implicit, "%lf", &value) != 1) value = 0;
    result.SetReal(value);
}

void F_file_readln(SValue& result, CInstance*, CInstance*, int, SValue*) {
    if (!ImplicitReading()) return;
    std::string text;
    // Keeps the '\n' in the result; a line longer than 1023 characters comes back over several
    // calls.
    for (int c; text.size() < kImplicitLineMax && (c = fgetc(s_implicit)) != EOF;) {
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    result.SetString(text.c_str());
}

void F_file_write_string(SValue&, CInstance*, CInstance*, int, SValue* args) {
    if (!ImplicitWriting()) return;
    // A null text writes nothing.
    if (const char* text = KLGS(args, 0)) fputs(text, s_implicit);
}

void F_file_write_real(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Pads to ten characters with four decimals and no separator: 3.5 is written as "    3.5000".
    if (ImplicitWriting()) fprintf(s_implicit, "%10.4f", KLGR(args, 0));
}

void F_file_writeln(SValue&, CInstance*, CInstance*, int, SValue*) {
    if (ImplicitWriting()) fputc('\n', s_implicit);
}

}  // namespace

void File_ResetHandles() {
    for (SBinaryFile& file : s_binary) {
        if (file.open) CloseBinary(file);
        // Resets name and mode too, so a reused slot starts from a clean entry.
        file = SBinaryFile{};
    }
    // Entry 0 is included; it is never in a non-closed state here, since the implicit file keeps
    // its own state.
    for (STextFile& file : s_text)
        if (file.state != TEXT_CLOSED) CloseText(file);
    CloseImplicit();
}

void File_CloseAll() {
    // Every write handle, binary and text, saves its content here: the game
    // ending must not lose what a script wrote but did not close.
    File_ResetHandles();
    // Per the header, this forgets the asynchronous job list.
    Http_FreeAll();
}

void RegisterFileHandleFunctions() {
    // Resetting first means a re-registration, for example after a restart, starts with every slot
    // free.
    File_ResetHandles();
    Code_RegisterBuiltin("file_bin_open", F_file_bin_open, 2);
    Code_RegisterBuiltin("file_bin_rewrite", F_file_bin_rewrite, 1);
    Code_RegisterBuiltin("file_bin_close", F_file_bin_close, 1);
    Code_RegisterBuiltin("file_bin_position", F_file_bin_position, 1);
    Code_RegisterBuiltin("file_bin_size", F_file_bin_size, 1);
    Code_RegisterBuiltin("file_bin_seek", F_file_bin_seek, 2);
    Code_RegisterBuiltin("file_bin_read_byte", F_file_bin_read_byte, 1);
    Code_RegisterBuiltin("file_bin_write_byte", F_file_bin_write_byte, 2);
    Code_RegisterBuiltin("file_text_open_from_string", F_file_text_open_from_string, 1);
    Code_RegisterBuiltin("file_text_open_read", F_file_text_open_read, 1);
    Code_RegisterBuiltin("file_text_open_write", F_file_text_open_write, 1);
    Code_RegisterBuiltin("file_text_open_append", F_file_text_open_append, 1);
    Code_RegisterBuiltin("file_text_close", F_file_text_close, 1);
    Code_RegisterBuiltin("file_text_read_string", F_file_text_read_string, 1);
    Code_RegisterBuiltin("file_text_read_real", F_file_text_read_real, 1);
    Code_RegisterBuiltin("file_text_readln", F_file_text_readln, 1);
    Code_RegisterBuiltin("file_text_eof", F_file_text_eof, 1);
    Code_RegisterBuiltin("file_text_eoln", F_file_text_eoln, 1);
    Code_RegisterBuiltin("file_text_write_string", F_file_text_write_string, 2);
    Code_RegisterBuiltin("file_text_write_real", F_file_text_write_real, 2);
    Code_RegisterBuiltin("file_text_writeln", F_file_text_writeln, 1);
    Code_RegisterBuiltin("file_open_read", F_file_open_read, 1);
    Code_RegisterBuiltin("file_open_write", F_file_open_write, 1);
    Code_RegisterBuiltin("file_open_append", F_file_open_append, 1);
    Code_RegisterBuiltin("file_close", F_file_close, 0);
    Code_RegisterBuiltin("file_read_string", F_file_read_string, 0);
    Code_RegisterBuiltin("file_read_real", F_file_read_real, 0);
    Code_RegisterBuiltin("file_readln", F_file_readln, 0);
    Code_RegisterBuiltin("file_eof", F_file_eof, 0);
    Code_RegisterBuiltin("file_write_string", F_file_write_string, 1);
    Code_RegisterBuiltin("file_write_real", F_file_write_real, 1);
    Code_RegisterBuiltin("file_writeln", F_file_writeln, 0);
}
