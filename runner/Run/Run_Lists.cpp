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

void SRoomInstanceList::Append(CInstance* instance) {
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
    CInstance* after = last;
    while (after && after->sortedDepth > instance->depth) after = after->pPrev;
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
}

bool SRoomInstanceList::Contains(const CInstance* instance) const { return instance && instance->pRoomList == this; }

bool SRoomInstanceList::Remove(CInstance* instance) {
    if (!Contains(instance)) return false;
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
    for (CInstance* i = first; i;) {
        CInstance* next = i->pNext;
        i->pNext = i->pPrev = nullptr;
        i->pRoomList = nullptr;
        i = next;
    }
    first = last = nullptr;
    count = 0;
}
