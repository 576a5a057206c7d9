// The object definition: default flags, sprite, mask and depth, the physics
// shape, the parent link, the event map (own events merged with the inherited
// ones) and the lists of its live instances.
#pragma once
#include <cstdint>

class CInstance;
class CObject;
class CCode;
class Base_Reader;
struct SRoomInstanceList;

// Bits of CObject::flags.
constexpr uint32_t OBJECT_SOLID = 0x1;
constexpr uint32_t OBJECT_VISIBLE = 0x2;
constexpr uint32_t OBJECT_PERSISTENT = 0x4;
constexpr uint32_t OBJECT_COLLISION_EVENT = 0x8;    // takes part in a collision event
constexpr uint32_t OBJECT_COLLISIONS = 0x10;        // collisions enabled
constexpr uint32_t OBJECT_IN_COLLISION_INDEX = 0x20;  // instances kept in the index (a query asked)
constexpr uint32_t OBJECT_EVENTS_PREPARED = 0x40;

constexpr uint32_t OBJECT_DEFAULT_FLAGS = OBJECT_VISIBLE | OBJECT_COLLISIONS;

// Event types.
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_TRIGGER = 11,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};
constexpr int32_t EVENT_TYPE_COUNT = 15;

// Subtypes of the Other event used by the instance model.
constexpr int32_t EVENT_OTHER_NO_MORE_LIVES = 6;
constexpr int32_t EVENT_OTHER_ANIMATION_END = 7;
constexpr int32_t EVENT_OTHER_END_OF_PATH = 8;
constexpr int32_t EVENT_OTHER_NO_MORE_HEALTH = 9;

inline uint64_t Event_Key(int32_t type, int32_t subtype) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | static_cast<uint32_t>(subtype);
}

// One event of an object.
class CEvent {
public:
    CCode* pCode = nullptr;  // owned; null when the game carries no code
    int32_t owner = -1;      // index of the object whose entry defined the event

    CEvent() = default;
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Builds the code unit from the code index of the first action.
    bool LoadFromArchive(int32_t codeIndex);
    bool Compile() { return true; }
    void Clear() {}
};

// Open-addressing Robin Hood map from a key to a pointer. hash 0 marks an
// empty slot; Hash gives the stored 31-bit hash of a key (never 0).
template <class Key, class Value, uint32_t (*Hash)(Key)>
class CRobinMap {
public:
    struct Slot {
        Value* value;
        Key key;
        uint32_t hash;
    };

    explicit CRobinMap(int32_t capacity = 8);
    ~CRobinMap();
    CRobinMap(const CRobinMap&) = delete;
    CRobinMap& operator=(const CRobinMap&) = delete;

    Value* Find(Key key) const {
        const uint32_t h = Hash(key);
        const uint32_t mask = static_cast<uint32_t>(m_capacity - 1);
        uint32_t i = h & mask;
        for (uint32_t walked = 0;; ++walked) {
            const Slot& s = m_slots[i];
            if (s.hash == 0) return nullptr;
            if (((i - (s.hash & mask)) & mask) < walked) return nullptr;
            if (s.hash == h && s.key == key) return s.value;
            i = (i + 1) & mask;
        }
    }
    bool Contains(Key key) const;
    // Enters the value under the key, replacing the value of an equal key.
    void Insert(Key key, Value* value);
    // false when the key is absent.
    bool Remove(Key key);
    // Empties the map at its current capacity.
    void Clear();

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    const Slot& SlotAt(int32_t i) const { return m_slots[i]; }

private:
    void Place(Slot entry);
    void Grow();

    Slot* m_slots;
    int32_t m_capacity;   // power of two
    int32_t m_count;
    int32_t m_threshold;  // grows before an insert when the count exceeds it
};

uint32_t Event_KeyHash(uint64_t key);
uint32_t Object_IndexHash(int32_t index);

// The event map with a bit for each key of a common type and a subtype below
// 256, kept as the map changes: a pass over the room asks every instance for
// events most objects lack, and a clear bit answers that without a probe. Keys
// outside the bits are always looked up.
class CEventMap : public CRobinMap<uint64_t, CEvent, Event_KeyHash> {
    using Base = CRobinMap<uint64_t, CEvent, Event_KeyHash>;

public:
    using Base::Base;

    CEvent* Find(uint64_t key) const { return MayHold(key) ? Base::Find(key) : nullptr; }
    bool Contains(uint64_t key) const { return MayHold(key) && Base::Contains(key); }
    void Insert(uint64_t key, CEvent* value) {
        Base::Insert(key, value);
        if (const uint32_t bit = Bit(key); bit != kNoBit) m_bits[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
    bool Remove(uint64_t key) {
        if (!Base::Remove(key)) return false;
        if (const uint32_t bit = Bit(key); bit != kNoBit) m_bits[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
        return true;
    }
    void Clear() {
        Base::Clear();
        for (uint64_t& word : m_bits) word = 0;
    }

private:
    static constexpr uint32_t kSubtypes = 256, kNoBit = ~0u;
    static uint32_t Bit(uint64_t key) {
        const uint64_t type = key >> 32, subtype = key & 0xffffffffu;
        return type < uint64_t(EVENT_TYPE_COUNT) && subtype < kSubtypes ? uint32_t(type * kSubtypes + subtype) : kNoBit;
    }
    bool MayHold(uint64_t key) const {
        const uint32_t bit = Bit(key);
        return bit == kNoBit || ((m_bits[bit >> 6] >> (bit & 63)) & 1u);
    }

    uint64_t m_bits[EVENT_TYPE_COUNT * kSubtypes / 64] = {};
};
using CObjectChildMap = CRobinMap<int32_t, CObject, Object_IndexHash>;

// Node of an object's instance lists.
struct SObjectInstanceNode {
    SObjectInstanceNode* next;
    SObjectInstanceNode* previous;
    CInstance* instance;
};

struct SObjectInstanceList {
    SObjectInstanceNode* head = nullptr;
    SObjectInstanceNode* tail = nullptr;
    int32_t count = 0;
};

struct SShapePoint {
    float x, y;
};

// Physics shape kinds.
constexpr int32_t SHAPE_CIRCLE = 0;
constexpr int32_t SHAPE_BOX = 1;
constexpr int32_t SHAPE_POLYGON = 2;

class CObject {
public:
    char* name;                  // tracked copy, null when the entry names none
    CObject* pParent;            // null at the root
    CObjectChildMap children;    // direct children by object index
    CEventMap events;            // (type << 32 | subtype) -> event, own and inherited
    SShapePoint* shapePoints;    // pointCount points, owned
    bool usesPhysics, sensor, awake, kinematic;
    int32_t shapeKind;           // SHAPE_*
    int32_t collisionGroup;
    float density, restitution, linearDamping, angularDamping, friction;
    int32_t pointCount;
    // Live instances whose object index is this object, in the order added.
    SObjectInstanceList ownInstances;
    // Live instances of this object and of all its descendants, in the order
    // added: head, tail and count. Walked through node->next, stopping at null.
    SObjectInstanceNode* instances;
    SObjectInstanceNode* lastInstance;
    int32_t instanceCount;
    uint32_t flags;              // OBJECT_*
    int32_t spriteIndex;         // -1 none
    int32_t depth;
    int32_t parentIndex;         // negative for none (the archive stores -100)
    int32_t maskIndex;           // -1: the sprite serves as mask
    int32_t index;

    CObject(int32_t index, const char* name);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Back to the defaults of a new object; the event map is emptied at its
    // capacity, events this object defined are deleted.
    void Reset();
    // Reads one OBJT entry at the reader's cursor. False, with the reader
    // failed, on a corrupt entry.
    bool LoadFromArchive(Base_Reader& reader, int formatVersion);

    // The event under (type, subtype), own or inherited; null when none.
    CEvent* FindEvent(int32_t type, int32_t subtype) const { return events.Find(Event_Key(type, subtype)); }
    bool HasEvent(int32_t type, int32_t subtype) const { return FindEvent(type, subtype) != nullptr; }
    // The event only when this object defined it.
    CEvent* FindOwnEvent(int32_t type, int32_t subtype) const;

    // True when index occurs along the chain of parent indices (each parent
    // looked up in the store); the object itself does not count.
    bool IsDescendantOf(int32_t index) const;
    void InheritEvents();
    void MergeParentEvents() { InheritEvents(); }
    void RemoveInheritedEvents();
    // Removes every entry whose event the object of that index defined.
    void RemoveEventsOwnedBy(int32_t owner);
    void ExpandCollisionEvents();

    // Appends to this object's own list, then to the family list of this
    // object and of each ancestor.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();
    // Takes out every instance that the room list holds and that is marked
    // deleted, in one pass over each list; the caller clears the instances'
    // listed object (see Object_DropDeletedInstances).
    void DropDeletedInstances(const SRoomInstanceList* list);
    void MarkInCollisionIndex();

private:
    void DeleteOwnEvents();
};

// Frees the scratch array of ExpandCollisionEvents.
void Object_FreeCollisionScratch();
