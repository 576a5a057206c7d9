// The collision index as the instance model reaches it: the archive switches
// that choose the collision tree and box rounding, the entries every setter
// that moves or reshapes an instance calls, the index's rebuild and reset, and
// the collision tests (instance against point, rectangle, ellipse, segment and
// another instance; the quad tests behind the rotated-rectangle kind). The
// R-tree itself is Object/Object_CollisionTree.h.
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
// An empty tree, both lists emptied (room end, restart).
void CollisionTree_Reset();
// Refreshes the entry of every instance on the moved list and empties it.
void CollisionTree_RefreshMoved();
// A new tree holding the current room's eligible instances; with
// clearQueryMarks the objects forget that a query asked for them. Room start,
// room clear, a loaded game, and a sweep of more than 250 dead instances.
void CollisionTree_Rebuild(bool clearQueryMarks);
// Drops the tree without touching any instance (before freeing many of them:
// their removals then skip it). The next rebuild or reset makes a new one.
void CollisionTree_Destroy();
// True once a tree exists (room start builds one when there is none).
bool CollisionTree_Exists();

// Members of the two lists, front to back (tests and the collision pass).
bool CollisionTree_IsMoved(const CInstance* instance);
bool CollisionTree_IsInEventList(const CInstance* instance);
CInstance* CollisionTree_FirstMoved();

// ---- collision tests (1 hit, 0 none) --------------------------------------------------
// Do the two instances touch; never an instance with itself or a deleted one.
int Collision_Instance(CInstance* a, CInstance* b, bool precise);
// Quads: four corners as (x, y) pairs in ring order (CInstance::GetRotatedCorners).
// Separating axes; touching counts as apart.
int Collision_QuadQuad(const double a[8], const double b[8]);
// The point strictly inside.
int Collision_QuadPoint(const double a[8], double px, double py);
// Scales the x of a's corners and of the centre by |ry / rx| (both arrays change).
int Collision_QuadEllipse(double a[8], double centre[2], double rx, double ry);
int Collision_QuadSegment(const double a[8], double px, double py, double qx, double qy);
