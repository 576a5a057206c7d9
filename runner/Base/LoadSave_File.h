// Whole-file writes into the save area. A file is replaced atomically: the
// bytes go to a temporary file in the same folder, which is renamed over the
// target only once everything was written.
#pragma once
#include <cstddef>

// Creates every directory on the path up to its last '/'; false when one
// cannot be made.
bool CreateDirectoryForFile(const char* path);
// Writes the bytes as the whole file at the full path, creating its folders;
// true when the whole file was written. On failure the old file is untouched.
bool LoadSave_WriteFile(const char* path, const void* data, size_t length);
