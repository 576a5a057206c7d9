/*
 * Creates, copies, changes and destroys instances of the current room, and answers the count,
 * nearest, furthest and n-th searches over it. Each creation path checks that the object exists,
 * builds the instance with the next id, links it into the room and the collision tree, and only
 * then runs its creation events through RunCreateEvents. When the running room is a layered room
 * record, layer creation and copies go through that record instead. Destruction runs the events
 * and then only sets the deleted flag and bumps the deleted count; it never unlinks the instance
 * here, so list walks stay valid.
 */
#include "Run/Run_Command.h"

#include <cstdio>

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/DebugConsole.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Iterator.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Main.h"

namespace {

// The message is built in a fixed buffer that snprintf truncates: the longest prefix used here is
// 43 characters, and an int32 index is at most 11 (-2147483648), so every message fits in the 96
// bytes.
void ReportMissingObject(const char* text, int32_t objectIndex) {
    char message[96];
    snprintf(message, sizeof message, "%s%d", text, objectIndex);
    Code_Error_Report(message, false);
}

// Reports and answers true for a missing object, so callers return null before they allocate
// anything.
bool ObjectMissing(int32_t objectIndex) {
    if (Object_Exists(objectIndex)) return false;
    ReportMissingObject("Creating instance for non-existing object: ", objectIndex);
    return true;
}

// PreCreate runs before Create, and the created flag is set only after both, so code in either
// event still sees the instance as not created. It returns its argument so callers can end with
// it.
CInstance* RunCreateEvents(CInstance* instance) {
    // A new instance is missing from the activation snapshots.
    Run_RoomMarkListsChanged();
    PerformInstanceEvent(instance, instance, EVENT_PRECREATE, 0);
    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    instance->flags |= INSTANCE_CREATED;
    return instance;
}

// The counter is pre-incremented, so the new id is one past the last id given out. The depth
// override is applied before the instance joins the room and the tree, and before its events run.
CInstance* Create(int32_t objectIndex, bool atDepth, float depth, float x, float y) {
    if (ObjectMissing(objectIndex)) return nullptr;
    CInstance* instance = new CInstance(x, y, ++Instance_IdCounter, objectIndex, true);
    if (atDepth) instance->depth = depth;
    Run_RoomAddInstance(instance);
    CollisionTree_AddInstance(instance);
    return RunCreateEvents(instance);
}

// The running room as a room record (layers), null when a plain run room runs.
CRoom* LayerRoom() {
    // The running room is a layer room only when Room_Current is the very record running;
    // otherwise null, and layer creation and copies take the plain paths.
    return Room_Current && Run_CurrentRoom == static_cast<SRunRoom*>(Room_Current) ? Room_Current : nullptr;
}

// AddInstanceToLayer may give null; events run only for an instance that was actually made.
CInstance* CreateOnLayer(CRoom* room, CLayer* layer, int32_t objectIndex, float x, float y) {
    CInstance* instance = room->AddInstanceToLayer(layer, objectIndex, x, y);
    return instance ? RunCreateEvents(instance) : nullptr;
}

// Squared distance in single precision, as the nearest and furthest searches use.
float DistanceSquared(const CInstance* i, float x, float y) {
    // Comparing squared distances keeps the nearest and furthest order without a square root; for
    // example, (3, 4) from the origin gives 25.
    const float dx = i->x - x, dy = i->y - y;
    return dx * dx + dy * dy;
}

// Walks the live instances of -3 or an object's family; false for other targets.
template <class Visit>
bool ForEachSearched(int32_t target, Visit&& visit) {
    // The all walk uses the room's active list; the family walk also stops at a node without an
    // instance. Both skip instances that are not active.
    if (target == TARGET_ALL) {
        for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext)
            if (i->IsActive()) visit(i);
        return true;
    }
    // Self, other, no-one and instance ids fall out here, so nearest and furthest return null for
    // them.
    if (target < 0 || target >= TARGET_FIRST_ID) return false;
    const CObject* object = Object_Map.Find(target);
    if (!object) return false;
    for (SObjectInstanceNode* node = object->instances; node && node->instance; node = node->next)
        if (node->instance->IsActive()) visit(node->instance);
    return true;
}

}  // namespace

CInstance* Command_CreateInstance(int32_t objectIndex, float x, float y) {
    return Create(objectIndex, false, 0.0f, x, y);
}

// Speed is set before direction, and both are set before the events, so PreCreate and Create
// already see the motion.
CInstance* Command_CreateInstanceMoving(int32_t objectIndex, float x, float y, float speed, float direction) {
    if (ObjectMissing(objectIndex)) return nullptr;
    CInstance* instance = new CInstance(x, y, ++Instance_IdCounter, objectIndex, true);
    Run_RoomAddInstance(instance);
    CollisionTree_AddInstance(instance);
    instance->SetSpeed(speed);
    instance->SetDirection(direction);
    return RunCreateEvents(instance);
}

CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, float x, float y) {
    return Create(objectIndex, true, depth, x, y);
}

CInstance* Command_CreateInstanceLayer(int32_t objectIndex, int32_t layerId, float x, float y) {
    // The object check comes first, so a bad object is reported even when the layer is also
    // missing.
    if (ObjectMissing(objectIndex)) return nullptr;
    CRoom* room = LayerRoom();
    CLayer* layer = room ? CLayerManager::GetLayerFromID(room, layerId) : nullptr;
    if (!layer) {
        g_pDebugConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    return CreateOnLayer(room, layer, objectIndex, x, y);
}

CInstance* Command_CreateInstanceLayerName(int32_t objectIndex, const char* layerName, float x, float y) {
    if (ObjectMissing(objectIndex)) return nullptr;
    CRoom* room = LayerRoom();
    // A null name counts as a missing layer and is printed as empty text.
    CLayer* layer = room && layerName ? CLayerManager::GetLayerFromName(room, layerName) : nullptr;
    if (!layer) {
        VM_Error("instance_create_layer :: specified layer \"%s\" does not exist", layerName ? layerName : "");
        return nullptr;
    }
    return CreateOnLayer(room, layer, objectIndex, x, y);
}

CInstance* Command_CopyInstance(CInstance* source, bool performEvents) {
    if (!source) return nullptr;
    const int32_t id = ++Instance_IdCounter;
    CInstance* copy = new CInstance(source->x, source->y, id, source->objectIndex, true);
    copy->CopyFrom(source, true);
    // The id is written again after CopyFrom, because the copy must keep its own id and not the
    // source's.
    copy->id = id;
    // The copy is a new live instance: it has no layer element or tree entry of
    // its own yet, and a source in its Destroy event must not hand on its end.
    copy->flags &= ~(INSTANCE_ON_LAYER | INSTANCE_IN_TREE | INSTANCE_DELETED | INSTANCE_DESTROYING);
    // A layer room adds the copy through its own record; otherwise its box is computed and it is
    // marked moved so the tree picks it up.
    if (CRoom* room = LayerRoom()) {
        room->AddExistingInstance(copy);
    } else {
        Run_RoomAddInstance(copy);
        copy->ComputeBoundingBox(false);
        CollisionTree_MarkMoved(copy);
    }
    Run_RoomMarkListsChanged();
    if (performEvents) RunCreateEvents(copy);
    return copy;
}

void Command_DestroyInstance(CInstance* instance) {
    // The destroying flag is set before the events, so a destroy called again from inside Destroy
    // or CleanUp returns at once. The deleted flag and count follow the events.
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
    // Changing into the same object does nothing, not even its events; an instance being destroyed
    // skips Destroy and CleanUp but still gets PreCreate and Create.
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

void Command_PositionDestroy(float x, float y) {
    // The next pointer is read before any events run, so instances created meanwhile are not
    // visited in this walk.
    for (CInstance* i = Run_FirstActiveInstance(); i;) {
        // Destroy events may unlink nothing, but may create instances: read on first.
        CInstance* next = i->pNext;
        if (!(i->flags & INSTANCE_DESTROYING) && CInstance::CollisionPoint(i, true, x, y)) Command_DestroyInstance(i);
        i = next;
    }
}

void Command_PositionChange(int32_t objectIndex, bool performEvents, float x, float y) {
    if (!Object_Exists(objectIndex)) {
        ReportMissingObject("Asking to change into non-existing object: ", objectIndex);
        return;
    }
    for (CInstance* i = Run_FirstActiveInstance(); i;) {
        CInstance* next = i->pNext;
        if (CInstance::CollisionPoint(i, true, x, y)) Command_ChangeInstance(i, objectIndex, performEvents);
        i = next;
    }
}

void Instance_DestroyTargets(CInstance* self, CInstance* other, int32_t target, bool performEvents) {
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) {
        if (!i->IsActive()) continue;
        if (performEvents) {
            Command_DestroyInstance(i);
            continue;
        }
        // Without events only CleanUp runs; the deleted mark and count are applied here, as
        // Command_DestroyInstance would apply them.
        PerformInstanceEvent(i, i, EVENT_CLEANUP, 0);
        // Its CleanUp may have destroyed it already.
        if (i->IsDeleted()) continue;
        i->flags |= INSTANCE_DELETED;
        ++Run_DeletedInstanceCount;
        Run_RoomMarkListsChanged();
    }
}

int32_t Command_InstanceNumber(CInstance* self, CInstance* other, int32_t target) {
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        const CInstance* i = target == TARGET_SELF ? self : other;
        return i && i->IsActive() ? 1 : 0;
    }
    if (target == TARGET_ALL) {
        int32_t n = 0;
        for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext)
            if (i->IsActive()) ++n;
        return n;
    }
    if (target >= TARGET_FIRST_ID) {
        // Ids go through the id map, and the instance counts only if it is active.
        const CInstance* i = Instance_IdMap.Find(target);
        return i && i->IsActive() ? 1 : 0;
    }
    // The iterator's walk, so an instance also waiting in a pending list counts once.
    int32_t n = 0;
    for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next())
        if (i->IsActive()) ++n;
    return n;
}

CInstance* Command_InstanceNearest(int32_t target, float x, float y) {
    CInstance* best = nullptr;
    // Starts at the largest float, so any finite distance replaces it; the strict comparison keeps
    // the first instance in list order among equals.
    float bestDistance = 3.4028235e38f;
    ForEachSearched(target, [&](CInstance* i) {
        const float d = DistanceSquared(i, x, y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    });
    return best;
}

CInstance* Command_InstanceFurthest(int32_t target, float x, float y) {
    CInstance* best = nullptr;
    // Starts below zero, so even an instance exactly at the point (distance 0) can be chosen.
    float bestDistance = -1.0f;
    ForEachSearched(target, [&](CInstance* i) {
        const float d = DistanceSquared(i, x, y);
        if (d > bestDistance) {
            bestDistance = d;
            best = i;
        }
    });
    return best;
}

int32_t Command_InstanceIdGet(int32_t n) {
    if (n < 0) return TARGET_NOONE;
    int32_t k = 0;
    // k counts every list entry, deleted or inactive ones included; n = 0 gives the first entry.
    for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext, ++k)
        if (k == n) return i->id;
    return TARGET_NOONE;
}

void Command_SetSprite(CInstance* instance, int32_t spriteIndex) {
    if (!instance) return;
    // The sprite check comes before SetSpriteIndex, so a bad index leaves the instance's sprite
    // unchanged.
    if (!Sprite_Exists(spriteIndex)) {
        char message[96];
        snprintf(message, sizeof message, "Setting instance to non-existing sprite: %d", spriteIndex);
        Code_Error_Report(message, false);
        return;
    }
    instance->SetSpriteIndex(spriteIndex);
}
