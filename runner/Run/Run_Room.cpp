// The current room as the instance model sees it.
#include "Run/Run_Room.h"

#include "Object/Object_Instance.h"

SRunRoom* Run_CurrentRoom = nullptr;

void Run_SetCurrentRoom(SRunRoom* room) { Run_CurrentRoom = room; }

void Run_RoomAddInstance(CInstance* instance) {
    if (!instance) return;
    Instance_IdMap.Insert(instance->id, instance);
    if (SRunRoom* room = Run_CurrentRoom) room->active.InsertByDepth(instance);
}

void Run_RoomUnlinkInstance(CInstance* instance) {
    SRunRoom* room = Run_CurrentRoom;
    if (!room || !instance) return;
    if (!room->active.Remove(instance)) room->deactivated.Remove(instance);
}

void Run_RoomMarkListsChanged() {
    if (SRunRoom* room = Run_CurrentRoom) {
        room->activeChanged = true;
        room->deactivatedChanged = true;
    }
}
