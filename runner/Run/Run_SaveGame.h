// Saved games: the whole state of a running game (game values, globals,
// cameras, every run-time room with its layers and instances) written into a
// buffer or a save-area file, and loads queued for the start of the next step.
#pragma once
#include <cstdint>

class IBuffer;

// Writes a saved game at the buffer's position; 0 when no buffer has the id.
int32_t SaveGame_WriteToBuffer(int32_t bufferId);
// Writes a saved game as a file of the save area (replaced atomically).
void SaveGame_SaveToFile(const char* name);
// Reads the file (save area, else bundle) into a new buffer and queues it;
// ignored with a warning while another file load is queued.
void SaveGame_LoadFromFile(const char* name);
// Queues the buffer, read from its position when the load runs; 1 when queued.
int32_t SaveGame_QueueBuffer(int32_t bufferId);
// Carries out a queued load. The saved game is read whole before anything
// changes: a damaged or truncated one changes nothing, reports on the debug
// console and answers false. False too when nothing was queued.
bool SaveGame_PerformQueuedLoad();
// True while a load waits for the next step.
bool SaveGame_LoadQueued();
// Forgets a queued load and frees the file buffer (game end, tests).
void SaveGame_ClearQueue();
