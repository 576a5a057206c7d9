// Checkpoints of a whole run, for replays: at the first frame of every room
// and every 600 frames, the game's state in a canonical text the replay
// harness compares and hashes. Nothing drawn is read: no pixels, frames,
// depths, instance ids, voices or audio state.
#pragma once
#include <cstdint>
#include <string>

// Starts writing checkpoints to the file (replacing it); false when it cannot
// be opened. The run's last frame (0: not known) also gets one, as does the
// frame in which the game ends itself, so the file ends with the state the run
// ended in.
bool Game_CheckpointsOpen(const std::string& path, int64_t lastFrame = 0);
// Ends the file; false when any of it could not be written (said on the
// debug console when it happened).
bool Game_CheckpointsClose();
// The frame hook: writes a checkpoint when one is due, and a line "error frame
// F room NAME: MESSAGE" before it for each runtime error shown since the last
// frame.
void Game_CheckpointFrame(int64_t frame);
// The dump itself: "frame F room NAME", the listed globals one a line, then
// "instance OBJECT X Y [ehp E]" for every live instance, unsorted.
std::string Game_CheckpointDump(int64_t frame);
