// Slot-map work shared by the script object and the slot store only:
// releasing a map from the collector's thread, which must not touch the main
// thread's kept bucket arrays, and adding a fresh cell.
#pragma once
#include <cstdint>

struct SValue;
class CSlotMap;

// Frees the map; its bucket array goes back where it came from, reaching the
// kept arrays only through a hand-off the main thread takes in later.
void Slot_DeleteMapOffThread(CSlotMap* map);

// Enters a new cell under the key, its value word and flags cleared and its
// kind set: the work of every new variable in one call.
SValue* Slot_AddCell(CSlotMap* map, int32_t key, uint32_t kind);
