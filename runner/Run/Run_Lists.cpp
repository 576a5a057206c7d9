#include "Run/Run_Lists.h"

#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Room.h"

int64_t Run_PassCounter = 0;
int32_t Run_DeletedInstanceCount = 0;
bool Run_NewFormat = true;

SInstanceArray Run_PendingActivations;
SInstanceArray Run_PendingObjectChanges;
SInstanceArray Run_DepthChangedList;

CInstance* Run_FirstActiveInstance() { return Run_CurrentRoom ? Run_CurrentRoom->active.first : nullptr; }

// ---- room lists ------------------------------------------------------------------------

namespace {

// Where the last insertion by depth went: after it, every instance of that
// list has a greater sorted depth, and it has the depth itself. The next
// instance of the same depth (instances of one object made one after
// another) belongs right after it, which the walk from the back would find
// only after passing everything deeper. Any other change of the list that
// could break that forgets the place; an instance of the same id in the id
// map proves the remembered one is still alive before it is read.
struct SDepthPlace {
    const SRoomInstanceList* list = nullptr;
    CInstance* instance = nullptr;
    int32_t id = 0;
    float depth = 0.0f;
};
SDepthPlace s_place;

void ForgetPlace(const SRoomInstanceList* list) {
    if (s_place.list == list) s_place = SDepthPlace{};
}

}  // namespace

void SRoomInstanceList::Append(CInstance* instance) {
    ForgetPlace(this);
    instance->pNext = nullptr;
    instance->pPrev = last;
    if (last)
        last->pNext = instance;
    else
        first = instance;
    last = instance;
    instance->pRoomList = this;
    ++count;
}

void SRoomInstanceList::InsertByDepth(CInstance* instance) {
    CInstance* after = nullptr;
    if (s_place.list == this && s_place.depth == instance->depth && s_place.instance != instance &&
        Instance_IdMap.Find(s_place.id) == s_place.instance && s_place.instance->pRoomList == this) {
        after = s_place.instance;
    } else {
        after = last;
        while (after && after->sortedDepth > instance->depth) after = after->pPrev;
    }
    instance->pPrev = after;
    instance->pNext = after ? after->pNext : first;
    if (instance->pNext)
        instance->pNext->pPrev = instance;
    else
        last = instance;
    if (after)
        after->pNext = instance;
    else
        first = instance;
    instance->sortedDepth = instance->depth;
    instance->pRoomList = this;
    ++count;
    s_place = SDepthPlace{this, instance, instance->id, instance->depth};
}

bool SRoomInstanceList::Contains(const CInstance* instance) const { return instance && instance->pRoomList == this; }

bool SRoomInstanceList::Remove(CInstance* instance) {
    if (!Contains(instance)) return false;
    // Taking out an instance after the remembered one keeps the rule; taking
    // out that one loses the place.
    if (instance == s_place.instance) s_place = SDepthPlace{};
    if (instance->pPrev)
        instance->pPrev->pNext = instance->pNext;
    else
        first = instance->pNext;
    if (instance->pNext)
        instance->pNext->pPrev = instance->pPrev;
    else
        last = instance->pPrev;
    instance->pNext = instance->pPrev = nullptr;
    instance->pRoomList = nullptr;
    --count;
    return true;
}

void SRoomInstanceList::Clear() {
    ForgetPlace(this);
    for (CInstance* i = first; i;) {
        CInstance* next = i->pNext;
        i->pNext = i->pPrev = nullptr;
        i->pRoomList = nullptr;
        i = next;
    }
    first = last = nullptr;
    count = 0;
}
