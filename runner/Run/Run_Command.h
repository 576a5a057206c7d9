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
// As Command_CreateInstance, with speed then direction set before the events run.
CInstance* Command_CreateInstanceMoving(int32_t objectIndex, float x, float y, float speed, float direction);
// The same at the given depth.
CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, float x, float y);
// On a layer of the current room, at its depth. A layer id that names no layer
// writes "Specified layer does not exist" to the debug console; a layer name
// (compared without letter case) that names none is the runtime error
// "instance_create_layer :: specified layer \"<name>\" does not exist". Null
// when nothing was made.
CInstance* Command_CreateInstanceLayer(int32_t objectIndex, int32_t layerId, float x, float y);
CInstance* Command_CreateInstanceLayerName(int32_t objectIndex, const char* layerName, float x, float y);
// A new instance with the next id carrying the source's state (variables,
// motion, alarms, object), placed in the current room; with performEvents its
// PreCreate and Create run and it is marked created. Null without a source.
CInstance* Command_CopyInstance(CInstance* source, bool performEvents);
// Destroy with events: Destroy, then CleanUp, then the deleted mark. The room
// frees the instance at the end of the frame. A second destroy does nothing.
void Command_DestroyInstance(CInstance* instance);
// Changes the instance into another object; with performEvents its Destroy and
// CleanUp run first (unless it is being destroyed) and PreCreate and Create of
// the new object after.
void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents);

// Every instance of the current room's active list whose shape covers the
// point (precisely) is destroyed with events / changed into the object.
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(int32_t objectIndex, bool performEvents, float x, float y);

// Destroys the live instances a target names; without performEvents only their
// CleanUp runs and they are marked deleted.
void Instance_DestroyTargets(CInstance* self, CInstance* other, int32_t target, bool performEvents);

// Live instances a target names: -1 / -2 self / other (0 or 1), -3 the live
// instances of the room, an instance id (0 or 1), else an object's family plus
// the instances changed to or activated as that object in this phase (each
// entry of those lists counts).
int32_t Command_InstanceNumber(CInstance* self, CInstance* other, int32_t target);
// The live instance of -3 or an object's family whose position is nearest to /
// furthest from the point; the first in list order among equals. Null for any
// other target.
CInstance* Command_InstanceNearest(int32_t target, float x, float y);
CInstance* Command_InstanceFurthest(int32_t target, float x, float y);
// Id of the n-th instance of the current room's active list, whatever its
// flags; -4 when n is out of range.
int32_t Command_InstanceIdGet(int32_t n);

// Sets the instance's sprite; an index that names no sprite is the non-fatal
// runtime error "Setting instance to non-existing sprite: <index>".
void Command_SetSprite(CInstance* instance, int32_t spriteIndex);
