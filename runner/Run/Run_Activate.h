// Activation and deactivation of instances. The deactivated flag changes at
// once; every instance whose flag an activation call sets or clears is also
// appended to the pending activation list (Run_PendingActivations), and the
// frame's flush after the phase moves it between the room's lists.
//
// Two snapshots, of the live and of the deactivated instances of the current
// room, spare games that deactivate and activate every step a walk of all
// instances per call: they are rebuilt only when marked stale.
#pragma once
#include <cstdint>

#include "Run/Run_Lists.h"

class CInstance;
struct SValue;

// Both snapshots must be rebuilt before their next use: an instance's
// deactivated flag changed, an instance was created, destroyed or freed, or
// the current room changed.
void Activation_MarkStale();
// Frees the snapshots' storage (shutdown).
void Activation_Free();

using ActivationVisitor = void (*)(CInstance* instance);

// Without a visitor: the snapshot, rebuilt first when stale. With one, the
// snapshot is rebuilt and every instance passed to the visitor as it is appended.
const SInstanceArray& Activation_GetActiveList(ActivationVisitor visitor);
const SInstanceArray& Activation_GetInactiveList(ActivationVisitor visitor);

// Visitors of the region built-ins; they read the region the built-in set.
void Activation_RegionDeactivateTest(CInstance* instance);
void Activation_RegionActivateTest(CInstance* instance);
void Activation_RegionSpecialTest(CInstance* instance);

void Activation_DeactivateAll(CInstance* self, bool notMe);
void Activation_DeactivateObject(CInstance* self, CInstance* other, int32_t target);
void Activation_ActivateAll();
void Activation_ActivateObject(CInstance* self, CInstance* other, int32_t target);
// The region is [left, left + width] x [top, top + height], edges included.
void Activation_DeactivateRegion(CInstance* self, float left, float top, float width, float height, bool inside, bool notMe);
void Activation_ActivateRegion(float left, float top, float width, float height, bool inside);
// Deactivation by region with two lists of object indices or instance ids:
// an instance matching the deactivate list goes, one matching the keep list
// stays, the region decides the rest. A list that is not an array is absent.
void Activation_DeactivateRegionSpecial(CInstance* self, float left, float top, float width, float height, bool inside,
                                        bool notMe, const SValue* keepList, const SValue* deactivateList);
