// Particle systems on room layers (rooms with layers only): each system owns
// one layer element of the particle-system kind in the current room; systems
// follow their layers through room changes.
#pragma once
#include <cstdint>

// Places a new system: on the layer (an id, looked up in the layer functions'
// target room) or, with -1 or another room, on the current room's dynamic
// layer for depth 0. False when the layer is missing or refuses the element.
bool ParticleLayer_PlaceNew(int32_t ps, int32_t layer, bool persistent);
// Removes the system's element from the current room (element id -1).
void ParticleLayer_RemoveElement(int32_t ps);

int32_t ParticleSystem_GetLayer(int32_t ps);
void ParticleSystem_SetLayer(int32_t ps, int32_t layer);
// Re-places the system on the dynamic layer for its depth.
void ParticleSystem_MoveToDepth(int32_t ps);
void ParticleSystem_RoomEnd();
void ParticleSystem_RoomStart();
// Frees the names saved between a room's end and the next start.
void ParticleLayer_FreeSavedNames();
