#include "Run/Run_Command.h"

#include <cstdio>

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"

namespace {

void ReportMissingObject(const char* text, int32_t objectIndex) {
    char message[96];
    snprintf(message, sizeof message, "%s%d", text, objectIndex);
    Code_Error_Report(message, false);
}

CInstance* Create(int32_t objectIndex, bool atDepth, float depth, float x, float y) {
    if (!Object_Exists(objectIndex)) {
        ReportMissingObject("Creating instance for non-existing object: ", objectIndex);
        return nullptr;
    }
    CInstance* instance = new CInstance(x, y, ++Instance_IdCounter, objectIndex, true);
    if (atDepth) instance->depth = depth;
    Run_RoomAddInstance(instance);
    CollisionTree_AddInstance(instance);
    PerformInstanceEvent(instance, instance, EVENT_PRECREATE, 0);
    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    instance->flags |= INSTANCE_CREATED;
    return instance;
}

}  // namespace

CInstance* Command_CreateInstance(int32_t objectIndex, float x, float y) {
    return Create(objectIndex, false, 0.0f, x, y);
}

CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, float x, float y) {
    return Create(objectIndex, true, depth, x, y);
}

void Command_DestroyInstance(CInstance* instance) {
    if (!instance || (instance->flags & INSTANCE_DESTROYING)) return;
    instance->flags |= INSTANCE_DESTROYING;
    PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
    PerformInstanceEvent(instance, instance, EVENT_CLEANUP, 0);
    instance->flags |= INSTANCE_DELETED;
    ++Run_DeletedInstanceCount;
    Run_RoomMarkListsChanged();
}

void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents) {
    if (!instance) return;
    if (!Object_Exists(objectIndex)) {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    if (objectIndex == instance->objectIndex) return;
    if (performEvents && !(instance->flags & INSTANCE_DESTROYING)) {
        PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
        PerformInstanceEvent(instance, instance, EVENT_CLEANUP, 0);
    }
    instance->ChangeObject(objectIndex);
    if (performEvents) {
        PerformInstanceEvent(instance, instance, EVENT_PRECREATE, 0);
        PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    }
}
