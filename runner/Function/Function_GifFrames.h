// The GIF recording of the gif_* built-ins, fed from the program instead of a
// surface: a shell records what it shows (frames it read back itself) with the
// runner's own encoder, on the fixed palette.
#pragma once
#include <cstdint>

// A recording of the size; its id, or -1 when refused.
int32_t Gif_OpenRecording(int32_t width, int32_t height);
// Appends a frame of RGBA words, top row first, of the recording's size; the
// delay is in hundredths of a second. False when the recording is unknown.
bool Gif_AddPixels(int32_t id, const uint32_t* pixels, int32_t width, int32_t height, int32_t delay);
// Encodes the recording and writes it to the file, replaced whole or not at
// all (a failed write is said on the console); the recording is closed either
// way.
bool Gif_SaveFile(int32_t id, const char* path);
