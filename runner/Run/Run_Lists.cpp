#include "Run/Run_Lists.h"

#include "Object/Object_Instance.h"
#include "Platform/MemoryManager.h"

SInstanceArray Run_PendingActivations;
SInstanceArray Run_PendingObjectChanges;
SRoomInstanceList Run_RoomActive;

void SInstanceArray::Add(CInstance* instance) {
    if (count == capacity) {
        capacity = capacity ? capacity * 2 : 16;
        MemoryManager::SetLength(&items, sizeof(CInstance*) * static_cast<size_t>(capacity), __FILE__, __LINE__);
    }
    items[count++] = instance;
}

void SInstanceArray::Remove(CInstance* instance) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != instance) items[kept++] = items[i];
    count = kept;
}

void SInstanceArray::Free() {
    VN_Free(items);
    items = nullptr;
    count = capacity = 0;
}

void SRoomInstanceList::Append(CInstance* instance) {
    instance->pNext = nullptr;
    if (last)
        last->pNext = instance;
    else
        first = instance;
    last = instance;
    ++count;
}

void SRoomInstanceList::Remove(CInstance* instance) {
    CInstance* previous = nullptr;
    for (CInstance* i = first; i; previous = i, i = i->pNext) {
        if (i != instance) continue;
        if (previous)
            previous->pNext = i->pNext;
        else
            first = i->pNext;
        if (last == i) last = previous;
        i->pNext = nullptr;
        --count;
        return;
    }
}

void SRoomInstanceList::Clear() {
    first = last = nullptr;
    count = 0;
}
