// The instance record: construction, ties to objects, copying, object
// changes, deactivation, the destructor and the id map.
#include "Object/Object_Instance.h"

#include <algorithm>
#include <vector>

#include "Code/Code_Value.h"
#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Main.h"
#include "Object/Object_Physics.h"
#include "Object/Object_SlotHint.h"
#include "Physics/Physics_Object.h"
#include "Platform/MemoryManager.h"
#include "Platform/CarvedNodes.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Names.h"

int32_t Instance_IdCounter = 100000;
CInstanceIdMap Instance_IdMap;

// ---- construction ----------------------------------------------------------------------

CInstance::CInstance(float x_, float y_, int32_t id_, int32_t objectIndex_, bool addToLists)
    : CScriptObject(std::max(Code_Variable_InstanceCount(), 2), VALUE_UNSET),
      creationSerial(Run_PassCounter),
      pObject(nullptr),
      pPhysicsObject(nullptr),
      pSkeletonAnimation(nullptr),
      flags(0),
      id(id_),
      objectIndex(0),
      spriteIndex(-1),
      imageIndex(0.0f),
      imageSpeed(1.0f),
      imageXScale(1.0f),
      imageYScale(1.0f),
      imageAngle(0.0f),
      imageAlpha(1.0f),
      imageBlend(0xFFFFFF),
      x(x_),
      y(y_),
      xstart(x_),
      ystart(y_),
      xprevious(x_),
      yprevious(y_),
      direction(0.0f),
      speed(0.0f),
      friction(0.0f),
      gravityDirection(270.0f),
      gravity(0.0f),
      hspeed(0.0f),
      vspeed(0.0f),
      bbox{0, 0, 0, 0},
      alarm{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
      pPathAndTimeline(nullptr),
      pCreationCode(nullptr),
      pPreCreationCode(nullptr),
      pPreviousObject(nullptr),
      layerId(-1),
      maskIndex(-1),
      mouseOverState(INSTANCE_MOUSE_NOT_OVER),
      pNext(nullptr),
      pPrev(nullptr),
      collisionEventLink{nullptr, nullptr, nullptr},
      movedLink{nullptr, nullptr, nullptr},
      withLink{nullptr, nullptr, nullptr},
      depth(0.0f),
      sortedDepth(0.0f),
      lastFrameCount(-1.0f),
      collisionPassMark(-1) {
    SetObjectIndex(objectIndex_, addToLists);
    // The object's sprite may have reset the image; the constructor's own
    // values win (the object only supplies sprite, mask, depth and flags).
    imageIndex = 0.0f;
    // The base registered the instance in the object table in generation 0,
    // which is all the collector needs of a new instance.
    classKind = OBJECT_KIND_INSTANCE;
}

// ---- first size of the variable map ----------------------------------------------------

namespace {

// Per object index: the largest variable map (in buckets) an instance of the
// object had when it was freed. Capped, so that one instance that piles up
// variables does not make every later one large.
constexpr int32_t kSmallestMap = 8;
constexpr int32_t kLargestFirstMap = 256;
std::vector<int32_t> s_firstMapCapacity;

int32_t RememberedCapacity(int32_t objectIndex) {
    if (objectIndex < 0 || size_t(objectIndex) >= s_firstMapCapacity.size()) return kSmallestMap;
    return s_firstMapCapacity[size_t(objectIndex)];
}

void RememberCapacity(const CInstance* instance) {
    const CSlotMap* map = instance->slotMap;
    // Only the game's objects: a saved game or a script may give an instance
    // any index, and the record is one entry per index up to it.
    if (!map || instance->objectIndex < 0 || instance->objectIndex >= Object_Count() || map->capacity <= kSmallestMap) return;
    const size_t index = size_t(instance->objectIndex);
    if (index >= s_firstMapCapacity.size()) s_firstMapCapacity.resize(index + 1, kSmallestMap);
    s_firstMapCapacity[index] = std::max(s_firstMapCapacity[index], std::min(map->capacity, kLargestFirstMap));
}

}  // namespace

int32_t Instance_FirstSlotMapCapacity(const CScriptObject* object) {
    if (!object || object->classKind != OBJECT_KIND_INSTANCE) return kSmallestMap;
    const auto* instance = static_cast<const CInstance*>(object);
    int32_t capacity = RememberedCapacity(instance->objectIndex);
    // The instance made just before this one, of the same object, tells what
    // its instances need while none has been freed yet.
    const CObject* listed = instance->pListedObject;
    const SObjectInstanceNode* own = listed ? listed->ownInstances.tail : nullptr;
    if (own && own->instance == instance && own->previous && own->previous->instance) {
        const CInstance* before = own->previous->instance;
        if (before->objectIndex == instance->objectIndex && before->slotMap)
            capacity = std::max(capacity, std::min(before->slotMap->capacity, kLargestFirstMap));
    }
    return capacity;
}

void CInstance::MarkMoved() {
    flags |= INSTANCE_BBOX_DIRTY;
    CollisionTree_MarkMoved(this);
}

namespace {

// Solid and collision-index membership from the object (flags 0x01, 0x08, 0x20).
void TakeSolidFromObject(CInstance* instance, const CObject* object) {
    if (object->flags & OBJECT_SOLID) {
        instance->flags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        CollisionTree_MarkMoved(instance);
    } else {
        instance->flags &= ~INSTANCE_SOLID;
        if (!(object->flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)) && !CollisionTree_AllInstances)
            CollisionTree_RemoveInstance(instance);
    }
}

void TakeVisibleAndPersistent(CInstance* instance, const CObject* object) {
    if (object->flags & OBJECT_VISIBLE) instance->flags |= INSTANCE_VISIBLE;
    else instance->flags &= ~INSTANCE_VISIBLE;
    if (object->flags & OBJECT_PERSISTENT) instance->flags |= INSTANCE_PERSISTENT;
    else instance->flags &= ~INSTANCE_PERSISTENT;
}

}  // namespace

void CInstance::SetObjectIndex(int32_t index, bool addToLists) {
    objectIndex = index == -1 ? 0 : index;
    LeaveObjectLists();
    pObject = nullptr;
    CObject* object = Object_Map.Find(index);
    if (!object) return;
    pObject = object;
    if (addToLists) object->AddInstance(this);
    maskIndex = object->maskIndex;
    depth = static_cast<float>(object->depth);
    TakeSolidFromObject(this, object);
    TakeVisibleAndPersistent(this, object);
    SetSpriteIndex(object->spriteIndex);
    MarkMoved();
}

// ---- copy ------------------------------------------------------------------------------

void CInstance::CopyFrom(const CInstance* source, bool addToLists) {
    if (!source || source == this) return;
    LeaveObjectLists();
    lastFrameCount = -1.0f;
    id = source->id;
    spriteIndex = source->spriteIndex;
    imageIndex = source->imageIndex;
    imageSpeed = source->imageSpeed;
    imageXScale = source->imageXScale;
    imageYScale = source->imageYScale;
    imageAngle = source->imageAngle;
    imageAlpha = source->imageAlpha;
    imageBlend = source->imageBlend;
    maskIndex = source->maskIndex;
    depth = source->depth;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravityDirection = source->gravityDirection;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    if (source->flags & INSTANCE_BBOX_DIRTY) MarkMoved();
    bbox = source->bbox;
    objectIndex = source->objectIndex;
    pObject = source->pObject;
    if (pObject && addToLists) pObject->AddInstance(this);
    for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) alarm[i] = source->alarm[i];
    if (source->slotMap) CopySlotsFrom(source);
    flags = source->flags;
    if (const SPathAndTimeline* p = source->pPathAndTimeline) {
        SPathAndTimeline* own = PathAndTimeline();
        // The start point stays this instance's own.
        const float startX = own->pathStartX, startY = own->pathStartY;
        *own = *p;
        own->pathPosition = std::clamp(p->pathPosition, 0.0f, 1.0f);
        own->pathStartX = startX;
        own->pathStartY = startY;
    }
    pCreationCode = source->pCreationCode;
    pPreCreationCode = source->pPreCreationCode;
    if (source->pSkeletonAnimation) {
        Skeleton_Delete(pSkeletonAnimation);
        pSkeletonAnimation = Skeleton_Copy(source->pSkeletonAnimation);
    }
    layerId = source->layerId;
}

// ---- object change ---------------------------------------------------------------------

void CInstance::ChangeObject(int32_t index) {
    Run_PendingObjectChanges.AddOnce(this);
    objectIndex = index;
    if (!pPreviousObject) pPreviousObject = pObject;
    CObject* object = Object_Map.Find(index);
    if (!object) {
        pObject = nullptr;
        return;
    }
    pObject = object;
    maskIndex = object->maskIndex;
    if (!Run_NewFormat) depth = static_cast<float>(object->depth);
    TakeSolidFromObject(this, object);
    TakeVisibleAndPersistent(this, object);
    SetSpriteIndex(object->spriteIndex);
    if (!Run_NewFormat) Run_DepthChangedList.AddOnce(this);
    SRunRoom* room = Run_CurrentRoom;
    // The body goes from the world it was bound in, whichever room is current.
    delete pPhysicsObject;
    pPhysicsObject = nullptr;
    if (object->usesPhysics) BuildPhysicsFixture(room);
    MarkMoved();
}

void CInstance::FinishObjectChange() {
    pPreviousObject = nullptr;
    SRunRoom* room = Run_CurrentRoom;
    // Object lists follow the room lists: an instance the room keeps among the
    // deactivated (the activation flush runs first) is in no object's lists
    // and joins its new object's lists when it is activated.
    if (room && pRoomList == &room->deactivated) {
        LeaveObjectLists();
        return;
    }
    if (pObject) pObject->AddInstance(this);
    else LeaveObjectLists();
    if (room && !(flags & INSTANCE_DEACTIVATED) && room->active.Remove(this)) room->active.InsertByDepth(this);
}

void CInstance::LeaveObjectLists() {
    if (pListedObject) pListedObject->RemoveInstance(this);
}

// ---- activation ------------------------------------------------------------------------

void CInstance::SetDeactivated(bool deactivated) {
    if (g_UseCollisionTree && !deactivated && (flags & INSTANCE_DEACTIVATED)) CollisionTree_MarkMoved(this);
    const uint32_t before = flags;
    if (deactivated) flags |= INSTANCE_DEACTIVATED;
    else flags &= ~INSTANCE_DEACTIVATED;
    if (flags != before) Run_RoomMarkListsChanged();
}

void CInstance::RebuildPhysicsBody(SRunRoom* room) {
    delete pPhysicsObject;
    pPhysicsObject = nullptr;
    if (pObject && pObject->usesPhysics) BuildPhysicsFixture(room);
}

// ---- destruction -----------------------------------------------------------------------

CInstance::~CInstance() {
    RememberCapacity(this);
    Run_PendingActivations.Remove(this);
    Run_DepthChangedList.Remove(this);
    Run_PendingObjectChanges.Remove(this);
    // A freed instance must not stay reachable from the room's lists or the id
    // map, whoever frees it.
    Run_RoomUnlinkInstance(this);
    Instance_IdMap.RemoveInstance(id, this);
    delete pPhysicsObject;
    pPhysicsObject = nullptr;
    delete pPathAndTimeline;
    pPathAndTimeline = nullptr;
    CollisionTree_RemoveInstance(this);
    LeaveObjectLists();
    pObject = nullptr;
    pPreviousObject = nullptr;
    Skeleton_Delete(pSkeletonAnimation);
    pSkeletonAnimation = nullptr;
    // The script-object table entry and the slot map go with the base.
}

// ---- id map ----------------------------------------------------------------------------

namespace {

struct SIdNode {
    SIdNode* previous;
    SIdNode* next;
    int32_t id;
    CInstance* instance;
};

// Chained buckets, as many as there are ids (at least 512), so a chain stays
// short however many instances a room piles up. A chain keeps its nodes in
// insertion order: the first node of an id is the oldest.
constexpr int32_t kIdBucketsAtLeast = 512;
struct SIdBucket {
    SIdNode* first;
    SIdNode* last;
};
SIdBucket s_idFirstBuckets[kIdBucketsAtLeast];
SIdBucket* s_idBuckets = s_idFirstBuckets;
int32_t s_idBucketCount = kIdBucketsAtLeast;  // a power of two
int32_t s_idCount = 0;

// Id nodes, like the object-list nodes, are carved from slabs and kept for reuse.
CCarvedNodes<SIdNode> s_idNodes;

SIdNode* NewIdNode() { return s_idNodes.Take(); }
void ReleaseIdNode(SIdNode* node) { s_idNodes.Release(node); }

SIdBucket& BucketOf(int32_t id) { return s_idBuckets[uint32_t(id) & uint32_t(s_idBucketCount - 1)]; }

void Append(SIdBucket& bucket, SIdNode* node) {
    node->previous = bucket.last;
    node->next = nullptr;
    if (bucket.last)
        bucket.last->next = node;
    else
        bucket.first = node;
    bucket.last = node;
}

// Doubles the buckets; the nodes move in chain order, so the nodes of one id
// keep their order in their new chain.
void GrowIdBuckets() {
    const int32_t oldCount = s_idBucketCount;
    SIdBucket* old = s_idBuckets;
    auto* grown = static_cast<SIdBucket*>(VN_AllocClear(sizeof(SIdBucket) * size_t(oldCount) * 2));
    if (!grown) return;  // longer chains, still correct
    s_idBuckets = grown;
    s_idBucketCount = oldCount * 2;
    for (int32_t b = 0; b < oldCount; ++b) {
        for (SIdNode* node = old[b].first; node;) {
            SIdNode* next = node->next;
            Append(BucketOf(node->id), node);
            node = next;
        }
    }
    if (old != s_idFirstBuckets) VN_Free(old);
}

void UnlinkNode(SIdBucket& bucket, SIdNode* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        bucket.first = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        bucket.last = node->previous;
    ReleaseIdNode(node);
    --s_idCount;
}

}  // namespace

CInstance* CInstanceIdMap::Find(int32_t id) const {
    for (const SIdNode* node = BucketOf(id).first; node; node = node->next)
        if (node->id == id) return node->instance;
    return nullptr;
}

void CInstanceIdMap::Insert(int32_t id, CInstance* instance) {
    if (s_idCount >= s_idBucketCount) GrowIdBuckets();
    SIdNode* node = NewIdNode();
    node->id = id;
    node->instance = instance;
    Append(BucketOf(id), node);
    ++s_idCount;
}

void CInstanceIdMap::Remove(int32_t id) {
    SIdBucket& bucket = BucketOf(id);
    for (SIdNode* node = bucket.first; node; node = node->next) {
        if (node->id != id) continue;
        UnlinkNode(bucket, node);
        return;
    }
}

void CInstanceIdMap::RemoveInstance(int32_t id, const CInstance* instance) {
    SIdBucket& bucket = BucketOf(id);
    for (SIdNode* node = bucket.first; node; node = node->next) {
        if (node->id != id || node->instance != instance) continue;
        UnlinkNode(bucket, node);
        return;
    }
}

void CInstanceIdMap::Clear() {
    for (int32_t b = 0; b < s_idBucketCount; ++b) {
        SIdBucket& bucket = s_idBuckets[b];
        while (SIdNode* node = bucket.first) {
            bucket.first = node->next;
            ReleaseIdNode(node);
        }
        bucket.last = nullptr;
    }
    s_idCount = 0;
}

int32_t CInstanceIdMap::Count() const { return s_idCount; }

void Instance_DestroyAll() {
    for (int32_t b = 0; b < s_idBucketCount; ++b) {
        SIdBucket& bucket = s_idBuckets[b];
        while (SIdNode* node = bucket.first) {
            CInstance* instance = node->instance;
            UnlinkNode(bucket, node);
            delete instance;
        }
    }
    s_idCount = 0;
}

void Instance_FreeAll() { Instance_DestroyAll(); }

// ---- sprite changes --------------------------------------------------------------------

void Instance_RefreshSpriteUsers(int32_t spriteIndex) {
    SRunRoom* room = Run_CurrentRoom;
    if (!room) return;
    for (SRoomInstanceList* list : {&room->active, &room->deactivated})
        for (CInstance* i = list->first; i; i = i->pNext)
            if (i->spriteIndex == spriteIndex) i->MarkMoved();
}

namespace {
// The sprite store reaches the room's instances through its hook as soon as
// the instance model is linked in.
const bool s_spriteHookInstalled = [] {
    g_pSpriteRefreshInstances = [](int index) { Instance_RefreshSpriteUsers(index); };
    return true;
}();
}  // namespace
