// The collision index as the instance model reaches it: the archive switches
// that choose the collision tree and box rounding, and the entries every
// setter that moves or reshapes an instance calls. The tree itself (the R-tree
// of instance boxes) lives behind these entries; until it is built they keep
// the moved and collision-event lists and the in-tree bit, and enter nothing.
#pragma once
#include <cstdint>

class CInstance;
struct SBoundingBox;

// Collision-tree switch: option flag bit 26 or a header major version above 1.
extern bool g_UseCollisionTree;
// Box-rounding switch: option flag bit 27 or a header major version above 1.
// Boxes are truncated exactly when the tree is used and rounding is off.
extern bool g_BoxRounding;
// Set by a collision test against all instances; while set, non-solid
// instances stay in the index.
extern bool CollisionTree_AllInstances;

// An intrusive list of instances (moved list, collision-event list): circular,
// the head's link as sentinel, and where the link lies inside CInstance.
struct SInstanceLinkList;

// Puts an eligible instance at the front of the moved list (and of the
// collision-event list when its object has collision events).
void CollisionTree_MarkMoved(CInstance* instance);
// Places an instance newly in a room: its box computed, entered when eligible.
void CollisionTree_AddInstance(CInstance* instance);
// The instance's box changed from oldBox: its entry follows.
void CollisionTree_UpdateInstance(CInstance* instance, const SBoundingBox& oldBox);
// Takes the instance out of the tree and out of both lists.
void CollisionTree_RemoveInstance(CInstance* instance);
// Empties both lists (room end, restart).
void CollisionTree_Reset();

// Members of the two lists, front to back (tests and the collision pass).
bool CollisionTree_IsMoved(const CInstance* instance);
bool CollisionTree_IsInEventList(const CInstance* instance);
CInstance* CollisionTree_FirstMoved();
