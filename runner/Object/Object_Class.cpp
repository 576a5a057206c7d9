// Object definitions: the Robin Hood maps, reading an OBJT entry, event
// inheritance and the instance lists.
#include "Object/Object_Class.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Base_Reader.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_Slot.h"
#include "Code/Code_String.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/CarvedNodes.h"
#include "Run/Run_Lists.h"

// ---- maps ------------------------------------------------------------------------------

uint32_t Event_KeyHash(uint64_t key) {
    const uint64_t product = key * 0x9E3779B97F4A7C55ull;
    const uint32_t h = (static_cast<uint32_t>(product >> 32) + 1u) & 0x7FFFFFFFu;
    // Two keys in 2^32 reduce to 0, which marks an empty slot: give them bit 31,
    // which no other hash carries and which no capacity's mask reaches.
    return h ? h : 0x80000000u;
}

uint32_t Object_IndexHash(int32_t index) {
    // Object indexes are never near 2^31, but a zero hash would read as empty.
    const uint32_t h = HashInteger(index) & 0x7FFFFFFFu;
    return h ? h : 0x80000000u;
}


template <class Key, class Value, uint32_t (*Hash)(Key)>
CRobinMap<Key, Value, Hash>::CRobinMap(int32_t capacity)
    : m_slots(static_cast<Slot*>(MemoryManager::Alloc(sizeof(Slot) * static_cast<size_t>(capacity), __FILE__, __LINE__, true))),
      m_capacity(capacity),
      m_count(0),
      m_threshold(capacity / 2) {}

template <class Key, class Value, uint32_t (*Hash)(Key)>
CRobinMap<Key, Value, Hash>::~CRobinMap() {
    MemoryManager::Free(m_slots);
}

template <class Key, class Value, uint32_t (*Hash)(Key)>
bool CRobinMap<Key, Value, Hash>::Contains(Key key) const {
    const uint32_t h = Hash(key);
    const uint32_t mask = static_cast<uint32_t>(m_capacity - 1);
    uint32_t i = h & mask;
    for (uint32_t walked = 0;; ++walked) {
        const Slot& s = m_slots[i];
        if (s.hash == 0) return false;
        if (((i - (s.hash & mask)) & mask) < walked) return false;
        if (s.hash == h && s.key == key) return true;
        i = (i + 1) & mask;
    }
}

template <class Key, class Value, uint32_t (*Hash)(Key)>
void CRobinMap<Key, Value, Hash>::Place(Slot entry) {
    const uint32_t mask = static_cast<uint32_t>(m_capacity - 1);
    uint32_t i = entry.hash & mask;
    uint32_t walked = 0;
    for (;;) {
        Slot& s = m_slots[i];
        if (s.hash == 0) {
            s = entry;
            ++m_count;
            return;
        }
        if (s.hash == entry.hash && s.key == entry.key) {
            s.value = entry.value;
            return;
        }
        const uint32_t residentDistance = (i - (s.hash & mask)) & mask;
        if (residentDistance < walked) {
            Slot displaced = s;
            s = entry;
            entry = displaced;
            walked = residentDistance;
        }
        i = (i + 1) & mask;
        ++walked;
    }
}

template <class Key, class Value, uint32_t (*Hash)(Key)>
void CRobinMap<Key, Value, Hash>::Grow() {
    Slot* old = m_slots;
    const int32_t oldCapacity = m_capacity;
    m_capacity *= 2;
    m_slots = static_cast<Slot*>(MemoryManager::Alloc(sizeof(Slot) * static_cast<size_t>(m_capacity), __FILE__, __LINE__, true));
    m_count = 0;
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash != 0) Place(old[i]);
    m_threshold = static_cast<int32_t>(m_capacity * 0.6);
    MemoryManager::Free(old);
}

template <class Key, class Value, uint32_t (*Hash)(Key)>
void CRobinMap<Key, Value, Hash>::Insert(Key key, Value* value) {
    if (m_count > m_threshold) Grow();
    Place(Slot{value, key, Hash(key)});
}

template <class Key, class Value, uint32_t (*Hash)(Key)>
bool CRobinMap<Key, Value, Hash>::Remove(Key key) {
    const uint32_t h = Hash(key);
    const uint32_t mask = static_cast<uint32_t>(m_capacity - 1);
    uint32_t i = h & mask;
    for (uint32_t walked = 0;; ++walked) {
        Slot& s = m_slots[i];
        if (s.hash == 0) return false;
        if (((i - (s.hash & mask)) & mask) < walked) return false;
        if (s.hash == h && s.key == key) break;
        i = (i + 1) & mask;
    }
    // Backward shift: pull each following entry one slot nearer its home until
    // an empty slot or an entry already at home.
    for (;;) {
        const uint32_t next = (i + 1) & mask;
        Slot& n = m_slots[next];
        if (n.hash == 0 || (n.hash & mask) == next) {
            m_slots[i] = Slot{};
            break;
        }
        m_slots[i] = n;
        i = next;
    }
    --m_count;
    return true;
}

template <class Key, class Value, uint32_t (*Hash)(Key)>
void CRobinMap<Key, Value, Hash>::Clear() {
    memset(static_cast<void*>(m_slots), 0, sizeof(Slot) * static_cast<size_t>(m_capacity));
    m_count = 0;
}

template class CRobinMap<uint64_t, CEvent, Event_KeyHash>;
template class CRobinMap<int32_t, CObject, Object_IndexHash>;

// ---- events ----------------------------------------------------------------------------

CEvent::~CEvent() { delete pCode; }

bool CEvent::LoadFromArchive(int32_t codeIndex) {
    delete pCode;
    pCode = nullptr;
    if ((Code_IsCompiled() || Code_CodeEntryCount() > 0) && codeIndex >= 0) pCode = new CCode(codeIndex, false);
    return true;
}

// ---- object ----------------------------------------------------------------------------

CObject::CObject(int32_t index_, const char* name_)
    : name(String_Dup(name_)),
      pParent(nullptr),
      children(4),
      events(8),
      shapePoints(nullptr),
      usesPhysics(false),
      sensor(false),
      awake(false),
      kinematic(false),
      shapeKind(0),
      collisionGroup(0),
      density(0.0f),
      restitution(0.0f),
      linearDamping(0.0f),
      angularDamping(0.0f),
      friction(0.0f),
      pointCount(0),
      instances(nullptr),
      lastInstance(nullptr),
      instanceCount(0),
      flags(OBJECT_DEFAULT_FLAGS),
      spriteIndex(-1),
      depth(0),
      parentIndex(-1),
      maskIndex(-1),
      index(index_) {}

CObject::~CObject() {
    // Instances normally go before their objects; one that outlives its object
    // leaves the lists up the parent chain and keeps no pointer to it.
    while (SObjectInstanceNode* node = ownInstances.head) {
        CInstance* instance = node->instance;
        RemoveInstance(instance);
        if (instance && instance->pObject == this) instance->pObject = nullptr;
        if (instance && instance->pPreviousObject == this) instance->pPreviousObject = nullptr;
    }
    for (int32_t i = 0; i < Run_PendingObjectChanges.count; ++i) {
        CInstance* instance = Run_PendingObjectChanges.items[i];
        if (instance && instance->pObject == this) instance->pObject = nullptr;
        if (instance && instance->pPreviousObject == this) instance->pPreviousObject = nullptr;
    }
    // No parent or child keeps a pointer to this object.
    if (pParent) pParent->children.Remove(index);
    for (int32_t i = 0; i < children.Capacity(); ++i) {
        const CObjectChildMap::Slot& s = children.SlotAt(i);
        if (s.hash != 0 && s.value && s.value->pParent == this) s.value->pParent = nullptr;
    }
    ClearInstanceLists();
    DeleteOwnEvents();
    Code_Free(name);
    VN_Free(shapePoints);
}

void CObject::DeleteOwnEvents() {
    // Inherited entries point at the ancestors' events, and widened collision
    // entries share this object's own event under several keys: each own
    // event is freed once.
    std::vector<CEvent*> own;
    for (int32_t i = 0; i < events.Capacity(); ++i) {
        const CEventMap::Slot& s = events.SlotAt(i);
        if (s.hash != 0 && s.value && s.value->owner == index) own.push_back(s.value);
    }
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    events.Clear();
    for (CEvent* event : own) delete event;
}

void CObject::Reset() {
    DeleteOwnEvents();
    VN_Free(shapePoints);
    shapePoints = nullptr;
    usesPhysics = sensor = awake = kinematic = false;
    shapeKind = collisionGroup = pointCount = 0;
    density = restitution = linearDamping = angularDamping = friction = 0.0f;
    flags = OBJECT_DEFAULT_FLAGS;
    spriteIndex = -1;
    depth = 0;
    parentIndex = -1;
    maskIndex = -1;
}

CEvent* CObject::FindOwnEvent(int32_t type, int32_t subtype) const {
    CEvent* event = FindEvent(type, subtype);
    return (event && event->owner == index) ? event : nullptr;
}

bool CObject::IsDescendantOf(int32_t target) const {
    // The collision queries ask this of every instance they meet: an object
    // without a parent, or whose parent is the target, answers at once.
    int32_t parent = parentIndex;
    if (parent < 0) return false;
    if (parent == target) return true;
    // A parent cycle made at run time ends after as many steps as there are
    // objects (the first is taken above).
    int32_t steps = Object_Count();
    for (;;) {
        const CObject* object = Object_Map.Find(parent);
        if (!object) return false;
        parent = object->parentIndex;
        if (parent < 0 || steps-- <= 0) return false;
        if (parent == target) return true;
    }
}

void CObject::InheritEvents() {
    int32_t steps = Object_Count() + 1;
    for (int32_t parent = parentIndex; parent >= 0 && steps-- > 0;) {
        const CObject* ancestor = Object_Map.Find(parent);
        if (!ancestor || ancestor == this) break;
        for (int32_t i = 0; i < ancestor->events.Capacity(); ++i) {
            const CEventMap::Slot& s = ancestor->events.SlotAt(i);
            if (s.hash != 0 && !events.Contains(s.key)) events.Insert(s.key, s.value);
        }
        parent = ancestor->parentIndex;
    }
}

namespace {

// Removes every entry the predicate picks. Removing shifts later entries back
// (possibly one from the front of the array into the last slot), so the scan
// looks at the same slot again after each removal.
template <class Pick>
void RemoveWhere(CEventMap& events, Pick&& pick) {
    for (int32_t i = 0; i < events.Capacity();) {
        const CEventMap::Slot& s = events.SlotAt(i);
        if (s.hash != 0 && pick(s.value)) {
            events.Remove(s.key);
            continue;
        }
        ++i;
    }
}

}  // namespace

void CObject::RemoveInheritedEvents() {
    RemoveWhere(events, [this](const CEvent* event) { return !event || event->owner != index; });
}

void CObject::RemoveEventsOwnedBy(int32_t owner) {
    RemoveWhere(events, [owner](const CEvent* event) { return event && event->owner == owner; });
}

namespace {

struct SCollisionPair {
    CEvent* event;
    const CObject* other;
};

// Scratch of ExpandCollisionEvents, kept between calls.
SCollisionPair* s_pairs = nullptr;
int32_t s_pairCapacity = 0;

void AddPair(int32_t& count, CEvent* event, const CObject* other) {
    if (count == s_pairCapacity) {
        s_pairCapacity = s_pairCapacity ? s_pairCapacity * 2 : 256;
        MemoryManager::SetLength(&s_pairs, sizeof(SCollisionPair) * static_cast<size_t>(s_pairCapacity), __FILE__, __LINE__);
    }
    s_pairs[count++] = SCollisionPair{event, other};
}

// Enters the event under every descendant of other that lacks a key of its
// own, not descending below a descendant that has one. The depth bound keeps a
// parent cycle from recursing without end.
void WidenToChildren(CObject* self, CEvent* event, const CObject* other, int32_t depth) {
    if (depth <= 0) return;
    for (int32_t i = 0; i < other->children.Capacity(); ++i) {
        const CObjectChildMap::Slot& s = other->children.SlotAt(i);
        if (s.hash == 0 || !s.value) continue;
        const uint64_t key = Event_Key(EVENT_COLLISION, s.value->index);
        if (self->events.Contains(key)) continue;
        self->events.Insert(key, event);
        WidenToChildren(self, event, s.value, depth - 1);
    }
}

}  // namespace

void Object_FreeCollisionScratch() {
    VN_Free(s_pairs);
    s_pairs = nullptr;
    s_pairCapacity = 0;
}

void CObject::ExpandCollisionEvents() {
    if (flags & OBJECT_EVENTS_PREPARED) return;
    // Marked first: a parent cycle comes back here and stops.
    flags |= OBJECT_EVENTS_PREPARED;
    if (pParent && !(pParent->flags & OBJECT_EVENTS_PREPARED)) pParent->ExpandCollisionEvents();

    int32_t count = 0;
    const uint64_t typeBits = Event_Key(EVENT_COLLISION, 0);
    for (int32_t i = 0; i < events.Capacity(); ++i) {
        const CEventMap::Slot& s = events.SlotAt(i);
        if (s.hash == 0 || (s.key & 0xFFFFFFFF00000000ull) != typeBits) continue;
        const CObject* other = Object_Map.Find(static_cast<int32_t>(s.key & 0xFFFFFFFFu));
        if (other && other->children.Count() > 0) AddPair(count, s.value, other);
    }
    const int32_t depthBound = Object_Count() + 1;
    for (int32_t p = 0; p < count; ++p) WidenToChildren(this, s_pairs[p].event, s_pairs[p].other, depthBound);

    if (pParent) {
        for (int32_t i = 0; i < pParent->events.Capacity(); ++i) {
            const CEventMap::Slot& s = pParent->events.SlotAt(i);
            if (s.hash == 0 || (s.key & 0xFFFFFFFF00000000ull) != typeBits) continue;
            if (!Object_Map.Find(static_cast<int32_t>(s.key & 0xFFFFFFFFu))) continue;
            if (!events.Contains(s.key)) events.Insert(s.key, s.value);
        }
    }
}

// ---- instance lists --------------------------------------------------------------------

namespace {

// List nodes come and go with every instance made and destroyed, one for
// each object up its parent chain.
CCarvedNodes<SObjectInstanceNode> s_nodes;

SObjectInstanceNode* NewNode() { return s_nodes.Take(); }
void ReleaseNode(SObjectInstanceNode* node) { s_nodes.Release(node); }

void ListAppend(SObjectInstanceNode*& head, SObjectInstanceNode*& tail, int32_t& count, CInstance* instance) {
    auto* node = NewNode();
    node->next = nullptr;
    node->previous = tail;
    node->instance = instance;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
}

bool ListRemove(SObjectInstanceNode*& head, SObjectInstanceNode*& tail, int32_t& count, const CInstance* instance) {
    for (SObjectInstanceNode* node = head; node; node = node->next) {
        if (node->instance != instance) continue;
        if (node->previous)
            node->previous->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            tail = node->previous;
        --count;
        ReleaseNode(node);
        return true;
    }
    return false;
}

// Drops, in one pass, every node whose instance the room list holds with the
// deleted mark.
void ListDropDeleted(SObjectInstanceNode*& head, SObjectInstanceNode*& tail, int32_t& count, const SRoomInstanceList* list) {
    for (SObjectInstanceNode* node = head; node;) {
        SObjectInstanceNode* next = node->next;
        const CInstance* i = node->instance;
        if (i && i->IsDeleted() && i->pRoomList == list) {
            if (node->previous)
                node->previous->next = next;
            else
                head = next;
            if (next)
                next->previous = node->previous;
            else
                tail = node->previous;
            --count;
            ReleaseNode(node);
        }
        node = next;
    }
}

void ListFree(SObjectInstanceNode*& head, SObjectInstanceNode*& tail, int32_t& count) {
    while (SObjectInstanceNode* node = head) {
        head = node->next;
        ReleaseNode(node);
    }
    tail = nullptr;
    count = 0;
}

}  // namespace

void CObject::AddInstance(CInstance* instance) {
    if (instance->pListedObject == this) return;
    instance->LeaveObjectLists();
    instance->pListedObject = this;
    ListAppend(ownInstances.head, ownInstances.tail, ownInstances.count, instance);
    // Parent pointers are fixed when the events are prepared, but a cycle made
    // at run time must not loop: at most one visit per object in the store.
    int32_t steps = Object_Count() + 1;
    for (CObject* object = this; object && steps-- > 0; object = object->pParent) {
        ListAppend(object->instances, object->lastInstance, object->instanceCount, instance);
        if (object->pParent == this) break;
    }
}

void CObject::RemoveInstance(CInstance* instance) {
    if (instance && instance->pListedObject == this) instance->pListedObject = nullptr;
    ListRemove(ownInstances.head, ownInstances.tail, ownInstances.count, instance);
    int32_t steps = Object_Count() + 1;
    for (CObject* object = this; object && steps-- > 0; object = object->pParent) {
        ListRemove(object->instances, object->lastInstance, object->instanceCount, instance);
        if (object->pParent == this) break;
    }
}

void CObject::DropDeletedInstances(const SRoomInstanceList* list) {
    ListDropDeleted(ownInstances.head, ownInstances.tail, ownInstances.count, list);
    ListDropDeleted(instances, lastInstance, instanceCount, list);
}

void CObject::ClearInstanceLists() {
    for (SObjectInstanceNode* node = ownInstances.head; node; node = node->next)
        if (node->instance && node->instance->pListedObject == this) node->instance->pListedObject = nullptr;
    ListFree(ownInstances.head, ownInstances.tail, ownInstances.count);
    ListFree(instances, lastInstance, instanceCount);
}

void CObject::MarkInCollisionIndex() {
    if (flags & (OBJECT_COLLISION_EVENT | OBJECT_IN_COLLISION_INDEX)) return;
    flags |= OBJECT_IN_COLLISION_INDEX;
    for (int32_t i = 0; i < children.Capacity(); ++i) {
        const CObjectChildMap::Slot& s = children.SlotAt(i);
        if (s.hash != 0 && s.value) s.value->MarkInCollisionIndex();
    }
}
