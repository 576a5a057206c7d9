// What the instance model needs of the room being run: its active and
// deactivated instance lists, whether it is persistent, and placing an instance
// in it. The room code owns the rooms; when a room starts it makes that room's
// SRunRoom current with Run_SetCurrentRoom, and when it ends it clears it.
#pragma once
#include <cstdint>

#include "Run/Run_Lists.h"

class CInstance;
class CPhysicsWorld;

struct SRunRoom {
    SRoomInstanceList active;        // by ascending depth
    SRoomInstanceList deactivated;
    bool persistent = false;
    // Set when an instance's activation changed since the lists were last
    // snapshot (the activation built-ins rebuild their snapshots).
    bool activeChanged = false;
    bool deactivatedChanged = false;
    CPhysicsWorld* physicsWorld = nullptr;  // the room's physics world (owned), null without physics
};

// The room being run; null before the first room and between rooms.
extern SRunRoom* Run_CurrentRoom;
void Run_SetCurrentRoom(SRunRoom* room);

inline bool Run_RoomIsPersistent() { return Run_CurrentRoom && Run_CurrentRoom->persistent; }

// Places a constructed instance in the current room: its active list by depth
// and the id map. Nothing without a current room (the id map still takes it).
void Run_RoomAddInstance(CInstance* instance);
// Takes the instance out of whichever list of the current room holds it.
void Run_RoomUnlinkInstance(CInstance* instance);
// Marks both instance lists of the current room changed (activation snapshots stale).
void Run_RoomMarkListsChanged();
