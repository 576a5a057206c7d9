// The object store: every object definition by object index, the OBJT chunk
// reader, event preparation, and the per-event lists of object indices that the
// frame's passes walk.
#pragma once
#include <cstdint>

class CObject;
struct SChunk;
struct SRoomInstanceList;

// Object index -> object definition: 512 buckets by index & 511, nodes in
// insertion order.
class CObjectMap {
public:
    CObject* Find(int32_t index) const;
    // Enters the object under the index; an object already there is replaced
    // (and deleted).
    void Insert(int32_t index, CObject* object);
    // Removes the node without deleting the object.
    void Remove(int32_t index);
    // Number of objects held.
    int32_t Count() const;
    // Calls visit(index, object) for every node, buckets 0 to 511, each in
    // insertion order.
    template <class Visit>
    void ForEach(Visit&& visit) const;

    struct SNode {
        SNode* next;
        int32_t index;
        CObject* object;
    };
    static constexpr int32_t kBuckets = 512;
    SNode* buckets[kBuckets] = {};
    SNode* lasts[kBuckets] = {};
    int32_t count = 0;
};
extern CObjectMap Object_Map;

template <class Visit>
void CObjectMap::ForEach(Visit&& visit) const {
    for (int32_t b = 0; b < kBuckets; ++b)
        for (const SNode* node = buckets[b]; node; node = node->next) visit(node->index, node->object);
}

// Empties the object store (every definition deleted); object count 0.
void Object_Init();
void Object_CreateStore();
void Object_FreeAll();
inline void Object_FreeHash() { Object_FreeAll(); }
// The event module keeps no table of its own: nothing to free.
inline void Event_FreeAll() {}
// Reads the OBJT chunk into an emptied store and prepares the events. A corrupt
// chunk loads nothing, reports on the debug console and answers false.
bool Object_Load(const SChunk& chunk);
// True when an entry of the loaded OBJT chunk had the top bit of its sprite word set.
bool Object_SpriteMarkerSeen();
// Links parents and children, merges inherited events and widens collision events.
void Object_PrepareEvents();
// The game's preparation step: logs the object count. True.
bool Object_Prepare();

CObject* Object_Get(int32_t index);
// A new empty definition named "__newobject<index>" under index = the object
// count, which rises by one; returns the index.
int32_t Object_Add();
// Removes and deletes the object; true also when the index names none.
bool Object_Delete(int32_t index);
// 1 when the store holds an object of that index, else 0.
int32_t Object_Exists(int32_t index);
// Index of the first object (bucket order) with exactly that name, -1 when none.
int32_t Object_Find(const char* name);
// The object count: the OBJT entry count plus every object added since.
int32_t Object_Count();

// The object's name, "<undefined>" when no object has that index.
const char* Object_GetName(int32_t objectIndex);

// Empties both instance lists of every object.
void Object_ClearAllInstanceLists();
// Before a sweep frees many instances: takes every instance of the room list
// that is marked deleted out of all object lists in one pass over them,
// rather than one search of its object's lists per instance.
void Object_DropDeletedInstances(SRoomInstanceList* list);
void Object_FreeInstanceLists();

// ---- per-event lists ---------------------------------------------------------------
// Rebuilds the lists of object indices per (event type, subtype) and the
// collision pairs from the objects' event maps.
void Object_BuildEventLists();
void Object_FreeEventLists();

constexpr int32_t EVENT_LIST_SUBTYPES = 256;
struct SEventList {
    int32_t* objects = nullptr;  // ascending object indices
    int32_t count = 0;
    int32_t capacity = 0;
};
// The list of (type, subtype); an empty list outside the table.
const SEventList& Object_EventList(int32_t type, int32_t subtype);

struct SCollisionPairRecord {
    int32_t a, b;  // a <= b
    CObject* objectA;
    CObject* objectB;
    uint8_t active;
};
// Drops the pairs naming the object (every pair for -1), so no pair keeps a
// pointer to a deleted object until the lists are next rebuilt.
void Object_DropCollisionPairs(int32_t objectIndex);
int32_t Object_CollisionPairCount();
const SCollisionPairRecord* Object_CollisionPairs();

// Bit 57 of the archive header's 64-bit word at offset 112 (every bit counts
// as set for format versions up to 11): collision pairs are recorded even with
// the collision tree. Set by the loader.
extern bool Object_RecordPairsFlag;

// Readable event name for error reports ("Create Event", "Alarm Event for
// alarm 3", ...). The text lives in one buffer the next call overwrites.
const char* GetEventName(int32_t type, int32_t subtype);
// Readable key name ("<Enter>", "A-key", "F1", ...).
const char* GetKeyName(int32_t key);
