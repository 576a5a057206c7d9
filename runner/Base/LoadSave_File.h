// Whole-file writes. A file is replaced atomically: the bytes go to a
// temporary file in the same folder, which is renamed over the target only
// once every write, the flush to the disk and the close have succeeded. Every
// file the program replaces whole is written here.
#pragma once
#include <cstddef>

// Creates every directory on the path up to its last '/'; false when one
// cannot be made, with errno telling why.
bool CreateDirectoryForFile(const char* path);
// Writes the bytes as the whole file at the full path, creating its folders;
// true when the whole file was written. On failure the old file is untouched,
// no temporary file is left and errno tells why (strerror gives the text).
bool LoadSave_WriteFile(const char* path, const void* data, size_t length);
