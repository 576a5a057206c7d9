// The object store as the rest of the runner sees it.
#pragma once
#include <cstdint>

// The object's name, "<undefined>" when no object has that index.
const char* Object_GetName(int32_t objectIndex);

// Readable event name for error reports ("Create Event", "Step Event", ...).
const char* GetEventName(int32_t type, int32_t subtype);
