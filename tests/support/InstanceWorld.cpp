/*
 * Sets up and tears down the runtime's global state around one test world. The constructor resets
 * errors, sets up the variable tables, built-in variables, global instance and objects, and makes
 * the world's room current. The destructor empties the room and run lists, deletes every instance
 * it made, and then frees the tables in reverse order.
 */
#include "InstanceWorld.h"

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_ScriptObject.h"
#include "Code/Code_String.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Lists.h"
#include "Run/Run_State.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

CInstanceWorld::CInstanceWorld(int32_t globalCount, int32_t instanceCount) {
    Code_Error_Reset();
    Code_Variable_Init(globalCount, instanceCount);
    Variable_BuiltIn_Init();
    Variable_CreateGlobalInstance(globalCount, instanceCount);
    Object_Init();
    Run_SetCurrentRoom(&room);
    // A world of its own: a room change an earlier test asked for is not pending here.
    Run_PendingRoom = ROOM_NONE;
}

CInstanceWorld::~CInstanceWorld() {
    room.active.Clear();
    room.deactivated.Clear();
    Run_SetCurrentRoom(nullptr);
    Run_PendingRoom = ROOM_NONE;
    Run_PendingActivations.Free();
    Run_PendingObjectChanges.Free();
    Run_DepthChangedList.Free();
    Instance_IdMap.Clear();
    // The lists and the id map are emptied before this point, so none of them still points at a
    // deleted instance.
    for (CInstance* instance : m_instances) delete instance;
    CollisionTree_Reset();
    Object_Init();
    Variable_FreeGlobalInstance();
    Variable_BuiltIn_Free();
    Code_Variable_Free();
    CScriptObject::FreeRecycled();
}

int32_t CInstanceWorld::AddObject(const char* name, int32_t parent) {
    int32_t index = Object_Add();
    CObject* object = Object_Map.Find(index);
    // The name set by Object_Add is released before a copy of the given name replaces it.
    Code_Free(object->name);
    object->name = String_Dup(name);
    object->parentIndex = parent;
    // When the parent is negative or not found in the map, the object gets no parent pointer,
    // although parentIndex still keeps the given value.
    if (CObject* p = parent >= 0 ? Object_Map.Find(parent) : nullptr) {
        object->pParent = p;
        p->children.Insert(index, object);
    }
    return index;
}

CInstance* CInstanceWorld::Create(int32_t objectIndex, float x, float y) {
    // The counter is incremented before use, so each new instance takes one more than the last id
    // handed out.
    CInstance* instance = new CInstance(x, y, ++Instance_IdCounter, objectIndex, true);
    m_instances.push_back(instance);
    Run_RoomAddInstance(instance);
    return instance;
}

CInstance* CInstanceWorld::Loose(int32_t objectIndex) {
    CInstance* instance = new CInstance(0.0f, 0.0f, ++Instance_IdCounter, objectIndex, false);
    m_instances.push_back(instance);
    return instance;
}

void CInstanceWorld::Destroy(CInstance* instance) { instance->flags |= INSTANCE_DELETED; }
void CInstanceWorld::Deactivate(CInstance* instance) { instance->flags |= INSTANCE_DEACTIVATED; }
