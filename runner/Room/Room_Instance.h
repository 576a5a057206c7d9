// What rooms and layers use of the instance record: its depth, its layer and
// on-layer flag, finding an instance by id, and destroying or freeing one. Kept
// in one place so the room code does not reach into the record elsewhere.
#pragma once
#include <cstdint>

#include "Object/Object_Instance.h"

constexpr uint32_t ROOM_INSTANCE_ON_LAYER = 0x400;

int32_t RoomInstance_LayerID(const CInstance* instance);
bool RoomInstance_OnLayer(const CInstance* instance);
// Puts the instance on the layer with that id (on-layer flag set), or off
// every layer for -1 (flag cleared).
void RoomInstance_SetLayer(CInstance* instance, int32_t layerID);
float RoomInstance_Depth(const CInstance* instance);
void RoomInstance_SetDepth(CInstance* instance, float depth);
inline bool RoomInstance_IsDeactivated(const CInstance* instance) { return (instance->flags & INSTANCE_DEACTIVATED) != 0; }

// The instance of the id map with that id, null when none.
CInstance* RoomInstance_Find(int32_t id);
// Calls f for every instance of the id map, in the map's order.
void RoomInstance_ForEach(void (*f)(CInstance* instance, void* context), void* context);

// Performs the instance's CleanUp event.
void RoomInstance_CleanUp(CInstance* instance);
// Takes the instance out of the id map and deletes it.
void RoomInstance_Free(CInstance* instance);
// Destroys the instance with that id with its Destroy and CleanUp events; it
// is freed at the end of the frame.
void RoomInstance_Destroy(int32_t id);
