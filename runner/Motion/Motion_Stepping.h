// Linear and potential-field stepping: moving an instance one step towards a
// goal around obstacles, and planning a whole path by simulating such steps.
// Target -3 means all instances (solid ones only without check all); any
// other target is an object index or an instance id, always checked.
#pragma once
#include <cstdint>

class CInstance;

// One straight step of at most stepSize towards (x, y); nothing moves when
// the new spot is not free. True when the goal is reached, and also when the
// goal lies within the step but is occupied (the instance then stays).
bool MP_LinearStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize);
// Writes the straight route into the path (cleared, straight, open), point by
// point; true when it reaches the goal. The instance ends where it started,
// with its old direction; a failed route keeps the points found so far.
bool MP_LinearPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float x, float y, float stepSize);
// The global potential-field settings; each of the three reals is kept at
// least 1. They last for the whole run.
void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
// One step that turns as little as possible from the goal direction, within
// the maximum rotation, to a free spot whose look-ahead is free too; with no
// such direction the instance turns on the spot when that is set.
bool MP_PotentialStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize);
// Plans by potential steps into the path; fails once the path grows longer
// than factor x the straight distance or stops growing for 100 steps.
bool MP_PotentialPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float x, float y, float stepSize,
                      float factor);
