// The object store, the OBJT chunk reader and event preparation.
#include "Object/Object_Main.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/Base_Reader.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Run/Run_Lists.h"

// Buckets are chosen by the low bits of the index (index & (kBuckets - 1)), and nodes are appended
// at each bucket's tail, so a walk meets one bucket's objects in insertion order.
CObjectMap Object_Map;

namespace {
// The OBJT entry count plus every object added since.
int32_t s_objectCount = 0;
}  // namespace

// ---- map -------------------------------------------------------------------------------

CObject* CObjectMap::Find(int32_t index) const {
    // Walks only the one bucket chain of the index and returns null when no node matches, so a
    // hole left by a skipped or deleted entry reads as no object.
    for (const SNode* node = buckets[index & (kBuckets - 1)]; node; node = node->next)
        if (node->index == index) return node->object;
    return nullptr;
}

// An index already present keeps its node and only swaps the object. Otherwise a node is appended
// through lasts[b], so appending never walks the chain.
void CObjectMap::Insert(int32_t index, CObject* object) {
    const int32_t b = index & (kBuckets - 1);
    for (SNode* node = buckets[b]; node; node = node->next) {
        if (node->index != index) continue;
        // The map owns its objects: a replaced object is deleted, unless the same pointer is
        // inserted again, which would otherwise free the live object.
        if (node->object != object) delete node->object;
        node->object = object;
        return;
    }
    auto* node = static_cast<SNode*>(VN_Alloc(sizeof(SNode)));
    node->next = nullptr;
    node->index = index;
    node->object = object;
    // An empty bucket has no tail, so the new node becomes its head as well.
    if (lasts[b])
        lasts[b]->next = node;
    else
        buckets[b] = node;
    lasts[b] = node;
    ++count;
}

// Unlinks the first node of the index and frees the node only; the object stays the caller's, and
// Object_Delete deletes it afterwards.
void CObjectMap::Remove(int32_t index) {
    const int32_t b = index & (kBuckets - 1);
    SNode* previous = nullptr;
    for (SNode* node = buckets[b]; node; previous = node, node = node->next) {
        if (node->index != index) continue;
        if (previous)
            previous->next = node->next;
        else
            buckets[b] = node->next;
        // Keeps the tail pointer valid when the last node goes; a stale tail would make the next
        // Insert append to freed memory.
        if (lasts[b] == node) lasts[b] = previous;
        VN_Free(node);
        --count;
        return;
    }
}

int32_t CObjectMap::Count() const { return count; }

// ---- store -----------------------------------------------------------------------------

namespace {

// Drops every map entry, in every object, that points at an event the object
// of that index defined (all of them for -1), so no map keeps a pointer to an
// event about to be freed.
void ForgetEventsOf(int32_t owner) {
    Object_Map.ForEach([owner](int32_t, CObject* object) {
        // The owner's own map is left alone, because its events go with the object when it is
        // deleted or replaced.
        if (owner < 0) object->RemoveInheritedEvents();
        else if (object->index != owner) object->RemoveEventsOwnedBy(owner);
    });
}

// An entry whose sprite word has its top bit set was read in this load / is
// in the loaded store: the debug overlay's about panel marks it.
bool s_markedSpriteInLoad = false;
// Latched from s_markedSpriteInLoad only once a whole load has succeeded; emptying the store
// clears it.
bool s_markedSpriteLoaded = false;

// Empties the store in a fixed order: inherited events are forgotten, collision pairs dropped,
// parent links cut in every object, and only then any object deleted.
void FreeAllObjects() {
    s_markedSpriteLoaded = false;
    ForgetEventsOf(-1);
    // With -1 the filter in Object_DropCollisionPairs keeps no pair, since its objectIndex >= 0
    // test fails for every one.
    Object_DropCollisionPairs(-1);
    for (int32_t b = 0; b < CObjectMap::kBuckets; ++b) {
        CObjectMap::SNode* node = Object_Map.buckets[b];
        while (node) {
            CObjectMap::SNode* next = node->next;
            // Children maps point at siblings being deleted too: drop the links
            // first so no destructor follows a freed parent.
            node->object->pParent = nullptr;
            node->object->children.Clear();
            node = next;
        }
    }
    // The second pass deletes each object, frees its node and clears the bucket's head and tail.
    for (int32_t b = 0; b < CObjectMap::kBuckets; ++b) {
        CObjectMap::SNode* node = Object_Map.buckets[b];
        while (node) {
            CObjectMap::SNode* next = node->next;
            delete node->object;
            VN_Free(node);
            node = next;
        }
        Object_Map.buckets[b] = Object_Map.lasts[b] = nullptr;
    }
    Object_Map.count = 0;
    // Resetting the counter makes the next Object_Add take index 0 again.
    s_objectCount = 0;
}

}  // namespace

void Object_Init() { FreeAllObjects(); }
void Object_CreateStore() { FreeAllObjects(); }

void Object_FreeAll() {
    FreeAllObjects();
    // Beyond emptying the store, shutdown also releases the collision scratch.
    Object_FreeCollisionScratch();
}

CObject* Object_Get(int32_t index) { return Object_Map.Find(index); }

// The new index is the running count, never a reused one: after a 40-entry load the first add gets
// 40, named "__newobject40", and deletions never lower the count.
int32_t Object_Add() {
    const int32_t index = s_objectCount;
    char name[32];
    snprintf(name, sizeof name, "__newobject%d", index);
    // If the index is taken, other objects first forget the old object's events, since Insert then
    // deletes that object with its events.
    if (Object_Map.Find(index)) ForgetEventsOf(index);
    Object_Map.Insert(index, new CObject(index, name));
    ++s_objectCount;
    return index;
}

// Returns true whether or not the object existed. It leaves the map, other maps and the pairs
// before deletion, so nothing points at it once freed.
bool Object_Delete(int32_t index) {
    CObject* object = Object_Map.Find(index);
    if (!object) return true;
    Object_Map.Remove(index);
    ForgetEventsOf(index);
    Object_DropCollisionPairs(index);
    delete object;
    return true;
}

int32_t Object_Exists(int32_t index) { return Object_Map.Find(index) ? 1 : 0; }

// A linear scan of every bucket that returns the first name match in bucket order; a null or
// unknown name gives -1.
int32_t Object_Find(const char* name) {
    if (!name) return -1;
    for (int32_t b = 0; b < CObjectMap::kBuckets; ++b)
        for (const CObjectMap::SNode* node = Object_Map.buckets[b]; node; node = node->next)
            if (node->object && node->object->name && strcmp(node->object->name, name) == 0) return node->index;
    return -1;
}

// One past the highest index handed out, counting holes and deleted objects, which is why loops
// over it check Find for null.
int32_t Object_Count() { return s_objectCount; }

const char* Object_GetName(int32_t objectIndex) {
    const CObject* object = Object_Map.Find(objectIndex);
    return (object && object->name) ? object->name : "<undefined>";
}

void Object_ClearAllInstanceLists() {
    Object_Map.ForEach([](int32_t, CObject* object) { object->ClearInstanceLists(); });
}

// After the objects drop deleted instances from their lists, the deleted ones in the room list
// lose their filing too, so none names an object that no longer lists it.
void Object_DropDeletedInstances(SRoomInstanceList* list) {
    Object_Map.ForEach([list](int32_t, CObject* object) { object->DropDeletedInstances(list); });
    for (CInstance* i = list->first; i; i = i->pNext)
        if (i->IsDeleted()) i->pListedObject = nullptr;
}

// Freeing is only clearing: the lists are emptied and nothing else is released.
void Object_FreeInstanceLists() { Object_ClearAllInstanceLists(); }

// Only reports the object count; the real preparation happens in Object_PrepareEvents.
bool Object_Prepare() {
    g_pDebugConsole->Output("Preparing %d objects:\n", s_objectCount);
    return true;
}

// ---- reading the chunk -----------------------------------------------------------------

namespace {

// Smallest entry: the eight words before the physics block.
constexpr uint64_t kEntryMinimum = 32;

// Reads the event-type table at the cursor into the object's map.
bool LoadEvents(Base_Reader& r, CObject* object) {
    // Layout: a count, then one offset per event type, each leading to a list of event records
    // holding a subtype and an action list. Only the first action's code index is read.
    uint32_t typeCount = 0;
    if (!r.ListCount(typeCount)) return false;
    const uint64_t typeTable = r.Tell();
    for (uint32_t type = 0; type < typeCount && !r.Failed(); ++type) {
        // Entry moves the cursor away, so each type's slot is re-read at its absolute position,
        // typeTable + 4 * type; events use the same pattern below.
        r.Seek(typeTable + 4ull * type);
        const uint32_t listRef = r.U32();
        if (!r.Entry(listRef, 4)) break;
        uint32_t eventCount = 0;
        if (!r.ListCount(eventCount)) break;
        const uint64_t eventTable = r.Tell();
        for (uint32_t e = 0; e < eventCount && !r.Failed(); ++e) {
            r.Seek(eventTable + 4ull * e);
            const uint32_t eventRef = r.U32();
            if (!r.Entry(eventRef, 8)) break;
            const uint32_t subtype = r.U32();
            uint32_t actionCount = 0;
            if (!r.ListCount(actionCount)) break;
            // An event without actions gets code index -1.
            int32_t codeIndex = -1;
            if (actionCount > 0) {
                const uint32_t actionRef = r.U32();
                if (!r.Entry(actionRef, 36)) break;
                // The code index follows the first 32 bytes of the 36-byte action record.
                r.Skip(32);
                codeIndex = r.I32();
            }
            if (r.Failed()) break;
            auto* event = new CEvent;
            event->owner = object->index;
            event->LoadFromArchive(codeIndex);
            const uint64_t key = Event_Key(static_cast<int32_t>(type), static_cast<int32_t>(subtype));
            // A later record under the same key replaces the earlier one.
            CEvent* earlier = object->events.Find(key);
            object->events.Insert(key, event);
            delete earlier;
        }
    }
    // A break keeps the events already inserted; the result is the reader's failure state.
    return !r.Failed();
}

}  // namespace

bool Object_SpriteMarkerSeen() { return s_markedSpriteLoaded; }

// Reset first, so a re-read starts from defaults. Visible is set or cleared, but solid and
// persistent are only ever set here.
bool CObject::LoadFromArchive(Base_Reader& r, int formatVersion) {
    Reset();
    uint32_t sprite = r.U32();
    if (sprite & 0x80000000u) s_markedSpriteInLoad = true;
    // Without any of bits 28 to 30, bit 31 is a stray flag, not part of the index.
    if ((sprite & 0x70000000u) == 0) sprite &= 0x7FFFFFFFu;
    spriteIndex = static_cast<int32_t>(sprite);
    if (r.U32()) flags |= OBJECT_VISIBLE;
    else flags &= ~OBJECT_VISIBLE;
    if (r.U32()) flags |= OBJECT_SOLID;
    depth = r.I32();
    if (r.U32()) flags |= OBJECT_PERSISTENT;
    parentIndex = r.I32();
    maskIndex = r.I32();
    if (formatVersion >= 6) {
        usesPhysics = r.U32() != 0;
        sensor = r.U32() != 0;
        shapeKind = r.I32();
        density = r.F32();
        restitution = r.F32();
        collisionGroup = r.I32();
        linearDamping = r.F32();
        angularDamping = r.F32();
        const int32_t points = r.I32();
        if (formatVersion >= 9) {
            friction = r.F32();
            awake = r.U32() != 0;
            kinematic = r.U32() != 0;
        } else {
            // Before format 9 the entry holds no friction, awake or kinematic words, so defaults
            // 0.2, true and false apply.
            friction = 0.2f;
            awake = true;
            kinematic = false;
        }
        if (r.Failed()) return false;
        // Each shape point takes 8 bytes, so 4 points need 32 bytes left in the chunk; a negative
        // count fails too.
        if (points < 0 || static_cast<uint64_t>(points) * 8 > r.Remaining())
            return r.Fail("object %d has %d shape points, more than its chunk holds", index, points);
        if (points > 0) {
            // The points are copied into the object's own allocation rather than left pointing
            // into the chunk.
            const uint8_t* bytes = r.Bytes(static_cast<uint64_t>(points) * 8);
            if (!bytes) return false;
            shapePoints = static_cast<SShapePoint*>(VN_Alloc(sizeof(SShapePoint) * static_cast<size_t>(points)));
            memcpy(shapePoints, bytes, sizeof(SShapePoint) * static_cast<size_t>(points));
        }
        pointCount = points;
    }
    if (r.Failed()) return false;
    return LoadEvents(r, this);
}

// Parses every entry into a temporary vector, and only a fully parsed chunk replaces the store, so
// a failed load deletes the new objects and leaves the old store untouched.
bool Object_Load(const SChunk& chunk) {
    Base_Reader r(chunk, "OBJT");
    uint32_t count = 0;
    r.ListCount(count);
    const int formatVersion = chunk.archive ? chunk.archive->formatVersion : 0;
    std::vector<CObject*> objects(count, nullptr);
    s_markedSpriteInLoad = false;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        // Entry i's offset sits in the table after the chunk's 4-byte count.
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        // A zero or too short reference leaves a null hole; its index still counts toward the
        // store's count.
        if (ref == 0 || !r.Entry(ref, kEntryMinimum)) continue;
        const char* name = r.String(r.U32());
        if (r.Failed()) break;
        objects[i] = new CObject(static_cast<int32_t>(i), name);
        // The reader's error is rewritten to name the object number.
        if (!objects[i]->LoadFromArchive(r, formatVersion)) r.Fail("%s (object %u)", r.Error().c_str(), i);
    }
    if (r.Failed()) {
        for (CObject* object : objects) delete object;
        r.Report();
        return false;
    }
    FreeAllObjects();
    for (uint32_t i = 0; i < count; ++i)
        if (objects[i]) Object_Map.Insert(static_cast<int32_t>(i), objects[i]);
    // The count is the table size including holes, so Object_Add continues after the last table
    // slot.
    s_objectCount = static_cast<int32_t>(count);
    s_markedSpriteLoaded = s_markedSpriteInLoad;
    Object_PrepareEvents();
    return true;
}

// Order matters: all links are cleared, then every parent linked, and only then events inherited
// and collision events expanded, so inheritance sees the complete tree.
void Object_PrepareEvents() {
    Object_Map.ForEach([](int32_t, CObject* object) {
        object->pParent = nullptr;
        object->children.Clear();
        object->flags &= ~OBJECT_EVENTS_PREPARED;
    });
    Object_Map.ForEach([](int32_t, CObject* object) {
        // Parent indexes below 0 or above 99999, missing parents and self-parenting all leave the
        // object without a parent.
        if (object->parentIndex < 0 || object->parentIndex > 99999) return;
        CObject* parent = Object_Map.Find(object->parentIndex);
        if (!parent || parent == object) return;
        object->pParent = parent;
        parent->children.Insert(object->index, object);
    });
    const int64_t start = Timing_Time();
    Object_Map.ForEach([](int32_t, CObject* object) { object->InheritEvents(); });
    Object_Map.ForEach([](int32_t, CObject* object) { object->ExpandCollisionEvents(); });
    g_pDebugConsole->Output("Collision Event time(microsecs)=%ld\n", static_cast<long>(Timing_Time() - start));
}
