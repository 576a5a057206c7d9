// Commands behind the collision query built-ins: which instances touch a
// point, a shape, or another instance tried at a position. Queries search the
// collision tree when it is in use and the target is worth indexing, else they
// scan the room's lists; both roads answer alike.
//
// Targets: -3 all, 0 ... 99999 an object with its descendants, 100000 and above
// an instance id; any other value names nothing. Deleted and deactivated
// instances are never found. Queries do not nest (main thread only).
#pragma once
#include <cstdint>

#include "Platform/GrowArray.h"

class CInstance;
class CObject;

// Hits of a list query in the order found. Reused between calls: its storage
// only grows. A hit that cannot be stored ends the query (the allocator has
// reported the failure).
using SCollisionHits = TGrowArray<CInstance*>;

// Query roads of Command_PrepareTreeQuery.
constexpr int32_t QUERY_NOTHING = -1;
constexpr int32_t QUERY_TREE = 1;
constexpr int32_t QUERY_LINEAR = 2;

// Chooses the road for a target and widens the tree with the instances the
// target names when the tree road is taken (the first "all" query indexes
// every object). object receives the target's object, null for all and ids.
int32_t Command_PrepareTreeQuery(int32_t target, CObject** object);

// An object left collisions or changed parent: an object's instances may then
// be missing from the tree, and the queries that answer in list order scan the
// lists from then on.
void Command_TreeMayMissInstances();

// Each returns the first hit, or null. With hits given every hit is added and
// the result is null. notMe keeps self out of the results.
CInstance* Command_CollisionPoint(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x, float y);
CInstance* Command_CollisionRectangle(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x1, float y1,
                                      float x2, float y2);
CInstance* Command_CollisionEllipse(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x1, float y1,
                                    float x2, float y2);
CInstance* Command_CollisionLine(CInstance* self, int32_t target, bool precise, bool notMe, SCollisionHits* hits, float x1, float y1,
                                 float x2, float y2);
// Precise point test over the lists, self included.
CInstance* Command_InstancePosition(int32_t target, SCollisionHits* hits, float x, float y);
// The instance tried at (x, y) against the target (precise); it is back where
// it was afterwards, its tree entry untouched.
CInstance* Command_InstancePlace(CInstance* instance, int32_t target, SCollisionHits* hits, float x, float y);
bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y);
// True when the instance tried at (x, y) meets no instance of the target.
bool Command_PlaceEmpty(CInstance* instance, int32_t target, float x, float y);
// True when the instance tried at (x, y) meets no solid instance.
bool Command_PlaceFree(CInstance* instance, float x, float y);
bool Command_PositionMeeting(int32_t target, float x, float y);
// position_meeting: target -1 and -2 stand for self and other. The tree road
// tests the integer point (ix, iy), the list road the exact one.
bool Command_PositionMeetingAt(CInstance* self, CInstance* other, int32_t target, float x, float y, int32_t ix, int32_t iy);
