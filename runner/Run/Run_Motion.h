// Commands behind the motion built-ins that move an instance directly: random
// placement, grid snapping, contact and outside stepping, bouncing, wrapping
// and distances. "Free" is place_free (solid instances) or, for the _all
// forms, place_empty against all instances. Every move goes through
// CInstance::SetPosition; velocity changes through the motion setters.
#pragma once
#include <cstdint>

class CInstance;

// The current room's width and height (0 x 0 without a room).
void Run_RoomSize(int32_t* width, int32_t* height);

// Up to 100 random free spots tried (on the grid when a snap is above 0);
// the instance stays put when none is free. action_move_random tries 99.
void Command_MoveRandom(CInstance* instance, int32_t hsnap, int32_t vsnap, int32_t attempts = 100);
bool Command_PlaceSnapped(const CInstance* instance, double hsnap, double vsnap);
void Command_MoveSnap(CInstance* instance, float hsnap, float vsnap);
void Command_MoveTowardsPoint(CInstance* instance, float x, float y, float speed);
// Steps of one pixel in the direction; maxDistance <= 0 means 1000 steps.
void Command_MoveContact(CInstance* instance, bool all, float direction, float maxDistance);
// True when the instance is free at the end.
bool Command_MoveOutside(CInstance* instance, bool all, float direction, float maxDistance);
void Command_MoveBounce(CInstance* instance, bool advanced, bool all);
void Command_MoveWrap(CInstance* instance, bool horizontal, bool vertical, float margin);
// Wraps by the sprite's scaled size in the direction of motion (action_wrap).
void Command_WrapMoving(CInstance* instance, bool horizontal, bool vertical);
// From the instance's box; 0 inside it.
double Command_DistanceToPoint(CInstance* instance, double x, double y);
// To the nearest box of a live instance of the target other than the
// instance itself; 1000000 when there is none.
double Command_DistanceToObject(CInstance* instance, CInstance* other, int32_t target);
