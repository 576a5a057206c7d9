// The current room as the instance model sees it. When the room being run is
// a room of the room store's kind (Room_SetCurrent), instances placed in it go
// through the room: its active list by depth, the id map and a layer.
#include "Run/Run_Room.h"

#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Activate.h"

SRunRoom* Run_CurrentRoom = nullptr;

void Run_SetCurrentRoom(SRunRoom* room) {
    Run_CurrentRoom = room;
    // The snapshots hold the previous room's instances.
    Activation_MarkStale();
    // A plain run room (no room record behind it) leaves no current CRoom.
    if (room != static_cast<SRunRoom*>(Room_Current)) Room_Current = nullptr;
}

void Run_RoomAddInstance(CInstance* instance) {
    if (!instance) return;
    if (Room_Current && Run_CurrentRoom == static_cast<SRunRoom*>(Room_Current)) {
        Room_Current->PlaceInstance(instance);
        return;
    }
    Instance_IdMap.Insert(instance->id, instance);
    if (SRunRoom* room = Run_CurrentRoom) room->active.InsertByDepth(instance);
}

void Run_RoomUnlinkInstance(CInstance* instance) {
    SRunRoom* room = Run_CurrentRoom;
    if (!room || !instance) return;
    if (!room->active.Remove(instance)) room->deactivated.Remove(instance);
}

void Run_RoomMarkListsChanged() {
    Activation_MarkStale();
    if (SRunRoom* room = Run_CurrentRoom) {
        room->activeChanged = true;
        room->deactivatedChanged = true;
    }
}
