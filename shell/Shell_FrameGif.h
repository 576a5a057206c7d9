// An animated GIF of what the display showed: every second game frame of the
// first ones, read back from the screen after the frame, at half the
// display's size (the handheld's display shows each game pixel as 2 x 2), and
// encoded by the runner's own GIF recording.
#pragma once
#include <cstdint>
#include <string>

struct SShell;

// Starts a recording of the frames 1 to `frames` shown by the shell; false
// when one cannot start.
bool FrameGif_Start(const std::string& path, int64_t frames, const SShell& shell);
// The frame hook's part: takes every second frame while the recording lasts,
// and writes the file at its end (the run must last that long).
void FrameGif_Frame(int64_t frame);
// Whether the file was written, when a recording was started; forgets it.
bool FrameGif_Finish();
