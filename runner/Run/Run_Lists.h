// Instance lists of the running room and of the current step phase: the room's
// instance lists (walked through each instance's next link), and the instances
// activated, changed to another object or given a new depth during the phase,
// which wait for the end-of-phase flush.
#pragma once
#include <cstdint>

#include "Platform/GrowArray.h"

class CInstance;

using SInstanceArray = TGrowArray<CInstance*>;

// Pass counter of the frame: every per-event pass takes its value as its
// threshold and raises it; instances made during the pass carry a higher
// creation serial and are skipped by it.
extern int64_t Run_PassCounter;
// Instances marked deleted and not yet freed by the room.
extern int32_t Run_DeletedInstanceCount;
// The archive's newer format (header major version above 1): depth stays the
// instance's own when it changes object.
extern bool Run_NewFormat;

extern SInstanceArray Run_PendingActivations;
extern SInstanceArray Run_PendingObjectChanges;
// Instances whose depth changed and must be re-placed in the room list
// (old-format archives only).
extern SInstanceArray Run_DepthChangedList;

// A room's instance list, doubly linked through CInstance::pNext / pPrev.
// Destroyed and deactivated instances stay in the active list until the
// end-of-phase flush: walkers test the flags.
struct SRoomInstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    void Append(CInstance* instance);
    // Inserts after the last instance whose sorted depth is not greater than
    // the instance's depth (at the front when there is none), and records the
    // depth as the instance's sorted depth.
    void InsertByDepth(CInstance* instance);
    // Unlinks the instance when this list holds it; false otherwise. Each
    // instance knows the list holding it, so neither walks the list.
    bool Remove(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    // Forgets every instance (they are not freed).
    void Clear();
};

// First instance of the current room's active instance list, null when no
// room runs or it holds none (Run/Run_Room.h has the room itself).
CInstance* Run_FirstActiveInstance();
