// Commands behind the instance built-ins that make, change and destroy
// instances in the current room; the built-ins, their native twins and the
// action built-ins call these.
#pragma once
#include <cstdint>

class CInstance;

// A new instance of the object at (x, y) in the current room (depth from the
// object), with its PreCreate and Create events run and the created flag set.
// An object index that names no object is the non-fatal runtime error
// "Creating instance for non-existing object: <index>" and gives null.
CInstance* Command_CreateInstance(int32_t objectIndex, float x, float y);
// The same at the given depth.
CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, float x, float y);
// Destroy with events: Destroy, then CleanUp, then the deleted mark. The room
// frees the instance at the end of the frame. A second destroy does nothing.
void Command_DestroyInstance(CInstance* instance);
// Changes the instance into another object; with performEvents its Destroy and
// CleanUp run first (unless it is being destroyed) and PreCreate and Create of
// the new object after.
void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents);
