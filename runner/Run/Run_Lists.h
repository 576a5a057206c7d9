// Instance lists of the running room and of the current step phase: the room's
// active instance list (walked through each instance's next link), and the
// instances activated or changed to another object during the phase, which wait
// for the end-of-phase flush.
#pragma once
#include <cstdint>

class CInstance;

struct SInstanceArray {
    CInstance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Add(CInstance* instance);
    void Remove(CInstance* instance);  // every occurrence
    void Clear() { count = 0; }
    void Free();
};

extern SInstanceArray Run_PendingActivations;
extern SInstanceArray Run_PendingObjectChanges;

// The current room's active instance list. Destroyed and deactivated instances
// stay in it until the end-of-phase flush: walkers test the flags.
struct SRoomInstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    void Append(CInstance* instance);
    void Remove(CInstance* instance);
    void Clear();
};
extern SRoomInstanceList Run_RoomActive;

// First instance of the current room's active instance list, null when no
// room runs or it holds none.
inline CInstance* Run_FirstActiveInstance() { return Run_RoomActive.first; }
