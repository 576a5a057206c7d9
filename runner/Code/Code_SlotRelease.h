// Slot-map work shared by the script object and the slot store only:
// releasing a map from the collector's thread, which must not touch the main
// thread's kept bucket arrays.
#pragma once
#include <cstdint>

struct SValue;
class CSlotMap;

// Frees the map; its bucket array goes back where it came from, reaching the
// kept arrays only through a hand-off the main thread takes in later.
void Slot_DeleteMapOffThread(CSlotMap* map);
