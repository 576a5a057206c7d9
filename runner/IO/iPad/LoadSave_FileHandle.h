// An open file held whole in memory: opening reads the whole content, reads
// and writes work on that copy at a position, and closing a handle opened for
// writing saves the whole content back (atomically, through LoadSave_WriteFile).
// Used by the file built-ins, the secure map load and other whole-file readers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SFileHandle {
    std::vector<uint8_t> content;
    int64_t position = 0;  // may lie past the end; a write there zero-fills the gap
    bool text = false;     // opened with a mode containing "t"
    bool writeBack = false;
    std::string writeBackPath;  // where the content goes on close

    int64_t Size() const { return static_cast<int64_t>(content.size()); }
    int64_t Position() const { return position; }
    // whence 0 from the start (never below 0, no upper bound), 1 from the
    // position, 2 from the end; any other whence leaves the position. Answers
    // the new position.
    int64_t Seek(int64_t offset, int whence);
    bool AtEnd() const { return position >= Size(); }
    // At the end, or on a CR or LF; the position does not move.
    bool AtLineEnd() const;
    // The byte as a signed 8-bit number (0xFF is -1); -1 at the end, where the
    // position still moves on by one.
    int ReadChar();
    // Skips white space, then parses a number (strtod rules) within the content;
    // 0 with the position after the white space when nothing parses.
    double ReadReal();
    // Raw copies at the position; reads stop at the end. Answers the bytes moved.
    int64_t ReadBytes(void* destination, int64_t count);
    int64_t WriteBytes(const void* source, int64_t count);
    // Every LF not preceded by CR inside the text is written as CR LF.
    void WriteText(const char* text);
};

// Largest content a handle grows to; writes beyond it are refused.
constexpr int64_t kFileHandleMaxSize = int64_t(256) << 20;

// Opens the file at the full path. Mode letters: "r" or "a" read the content
// (a text mode skips a leading UTF-8 byte-order mark); "a", "w" or "+" make a
// write handle (empty when nothing was read; "a" starts at the end). Null when
// nothing was read and the mode does not write.
SFileHandle* LoadSave_FOpen(const char* path, const char* mode);
// Saves a write handle's content to the save path of its path (a bundle file's
// content goes to the save area's copy) and frees the handle; false when the
// save failed.
bool LoadSave_FClose(SFileHandle* handle);
