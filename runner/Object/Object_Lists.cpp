// The per-event lists of object indices and the collision pairs, rebuilt at
// every game start and after parent changes or event clears.
#include <algorithm>
#include <vector>

#include "Object/Object_Class.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"

bool Object_RecordPairsFlag = false;

namespace {

SEventList s_lists[EVENT_TYPE_COUNT][EVENT_LIST_SUBTYPES];
const SEventList s_emptyList{};

SCollisionPairRecord* s_pairs = nullptr;
int32_t s_pairCount = 0;
int32_t s_pairCapacity = 0;

// Highest subtype listed per event type; -1: the type has no lists.
constexpr int32_t kHighestSubtype[EVENT_TYPE_COUNT] = {
    0,    // Create
    0,    // Destroy
    12,   // Alarm
    16,   // Step
    -1,   // Collision: emptied, not filled
    128,  // Keyboard
    128,  // Mouse
    128,  // Other
    77,   // Draw
    128,  // KeyPress
    128,  // KeyRelease
    -1,   // Trigger
    -1,   // CleanUp
    128,  // Gesture
    0,    // PreCreate
};

void Append(SEventList& list, int32_t objectIndex) {
    if (list.count == list.capacity) {
        list.capacity += 5;
        MemoryManager::SetLength(&list.objects, sizeof(int32_t) * static_cast<size_t>(list.capacity), __FILE__, __LINE__);
    }
    list.objects[list.count++] = objectIndex;
}

// Stores the pairs found, the capacity still grown in steps of 5 but in one
// step: growing by 5 per pair copied the whole array at every step.
void StorePairs(const std::vector<SCollisionPairRecord>& pairs) {
    const int32_t count = static_cast<int32_t>(pairs.size());
    if (count > s_pairCapacity) {
        s_pairCapacity += (count - s_pairCapacity + 4) / 5 * 5;
        MemoryManager::SetLength(&s_pairs, sizeof(SCollisionPairRecord) * static_cast<size_t>(s_pairCapacity), __FILE__, __LINE__);
    }
    std::copy(pairs.begin(), pairs.end(), s_pairs);
    s_pairCount = count;
}

}  // namespace

void Object_BuildEventLists() {
    const int32_t count = Object_Count();
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; ++type) {
        for (SEventList& list : s_lists[type]) list.count = 0;
        const int32_t highest = kHighestSubtype[type];
        for (int32_t subtype = 0; subtype <= highest; ++subtype)
            for (int32_t index = 0; index < count; ++index) {
                const CObject* object = Object_Map.Find(index);
                if (object && object->FindEvent(type, subtype)) Append(s_lists[type][subtype], index);
            }
    }

    s_pairCount = 0;
    bool physics = false;
    Object_Map.ForEach([&physics](int32_t, CObject* object) { physics = physics || object->usesPhysics; });
    const bool recordPairs = !g_UseCollisionTree || physics || Object_RecordPairsFlag;
    std::vector<SCollisionPairRecord> pairs;
    for (int32_t j = 0; j < count; ++j) {
        CObject* a = Object_Map.Find(j);
        if (!a) continue;
        for (int32_t k = 0; k < count; ++k) {
            if (!a->FindEvent(EVENT_COLLISION, k)) continue;
            CObject* b = Object_Map.Find(k);
            a->flags |= OBJECT_COLLISION_EVENT;
            if (b) b->flags |= OBJECT_COLLISION_EVENT;
            // Two objects are paired once, by the first of them the walk
            // meets: the lower index when it has its event for the other.
            const bool pairedAlready = k < j && b && b->FindEvent(EVENT_COLLISION, j);
            if (recordPairs && !pairedAlready) pairs.push_back(SCollisionPairRecord{j, k, a, b, 1});
        }
    }
    StorePairs(pairs);
}

void Object_FreeEventLists() {
    for (auto& lists : s_lists)
        for (SEventList& list : lists) {
            VN_Free(list.objects);
            list = SEventList{};
        }
    VN_Free(s_pairs);
    s_pairs = nullptr;
    s_pairCount = s_pairCapacity = 0;
}

const SEventList& Object_EventList(int32_t type, int32_t subtype) {
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= EVENT_LIST_SUBTYPES) return s_emptyList;
    return s_lists[type][subtype];
}

void Object_DropCollisionPairs(int32_t objectIndex) {
    int32_t kept = 0;
    for (int32_t i = 0; i < s_pairCount; ++i)
        if (objectIndex >= 0 && s_pairs[i].a != objectIndex && s_pairs[i].b != objectIndex) s_pairs[kept++] = s_pairs[i];
    s_pairCount = kept;
}

int32_t Object_CollisionPairCount() { return s_pairCount; }
const SCollisionPairRecord* Object_CollisionPairs() { return s_pairs; }
