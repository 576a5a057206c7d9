// The timeline store: every timeline of the game, indexed from 0, with its name.
// A deleted timeline leaves its slot empty, so the indexes instances hold keep
// naming the same timelines.
#pragma once
#include <cstdint>

struct SChunk;
class CTimeLine;

// Frees the store and leaves it empty (before the chunks are read).
void TimeLine_Init();
// Reads the TMLN chunk into an emptied store. A corrupt chunk loads nothing,
// reports on the debug console and answers false.
bool TimeLine_Load(const SChunk& chunk);
// Prepares every moment's code (bound when read): true.
bool TimeLine_Prepare();

int32_t TimeLine_Number();     // slot count
int32_t TimeLine_CountUsed();  // non-empty slots
bool TimeLine_Exists(int32_t index);
CTimeLine* TimeLine_Get(int32_t index);  // null out of range or for an empty slot
// The timeline's name, "<undefined>" when no timeline has that index.
const char* TimeLine_GetName(int32_t timelineIndex);
// The lowest index with exactly that name, -1 when none.
int32_t TimeLine_Find(const char* name);

// Appends an empty timeline named "__newtimeline<index>"; answers its index.
int32_t TimeLine_Add();
// Destroys the timeline and its moments and empties the slot; false for an
// index out of range or an empty slot.
bool TimeLine_Delete(int32_t index);

// Destroys every timeline and name and the store: the load-data release and the
// game end.
void TimeLine_FreeStore();
void TimeLine_Free();
