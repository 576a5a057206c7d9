// The collision event pass of the frame: finds the touching pairs whose
// objects have a Collision event for each other, performs those events (the
// first instance's, then the second's) and puts solid instances back where
// they stood before the step.
#pragma once
#include <cstdint>

class CInstance;

struct SCollisionPair {
    CInstance* first;
    CInstance* second;
};

// Once per frame, between the motion and End Step.
void HandleCollision();
// The tree search callback with the searching instance as context; always 1.
int HandleCollision_Candidate(CInstance* candidate, void* query);
// Tests a recorded pair again and performs its events.
void HandleCollision_Pair(const SCollisionPair& pair);
// Number of the running tree-based pass; raised at the end of each.
int32_t Collision_PassNumber();
// Frees the pair list (runner shutdown).
void Collision_FreePairs();
