// The least of the motion planner that the mp_* built-ins need until the
// motion-planning area provides it: straight-line steps and routes (the
// potential-field forms step the same straight way), and motion grids with a
// breadth-first route. The names are the ones that area gives, so its own
// definitions replace these one for one.
#pragma once
#include <cstdint>

class CInstance;

// One step of at most stepSize towards (x, y) when that spot is free: against
// solid instances, or with target -3 and checkAll every instance, or the
// target's instances. True when the goal is reached.
bool MP_LinearStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize);
bool MP_PotentialStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize);
// Fills the path with the straight route as far as it is free; true when it
// reaches the goal. The instance stays where it is.
bool MP_LinearPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize);
bool MP_PotentialPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize, float factor);
// Each number kept at least 1.
void MP_PotentialSettings(bool onSpot, float maxRotation, float rotationStep, float ahead);

#include "Motion/Motion_Grid.h"
