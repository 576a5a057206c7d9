// With-statement snapshots.
#include "Code/Code_With.h"

#include <initializer_list>

#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Lists.h"

namespace {

// The collection list: instances in collection order, linked through their
// with-links. Empty outside a collection, which never runs script code.
struct SWithCollection {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int count = 0;
};
SWithCollection s_collection;

// Appends the instance; one met again moves to the end.
void Collect(CInstance* instance) {
    SWithLink& link = instance->withLink;
    if (link.list == &s_collection) {
        if (link.previous)
            link.previous->withLink.next = link.next;
        else
            s_collection.first = link.next;
        if (link.next)
            link.next->withLink.previous = link.previous;
        else
            s_collection.last = link.previous;
        --s_collection.count;
    }
    link.next = nullptr;
    link.previous = s_collection.last;
    link.list = &s_collection;
    if (s_collection.last)
        s_collection.last->withLink.next = instance;
    else
        s_collection.first = instance;
    s_collection.last = instance;
    ++s_collection.count;
}

CInstance** NewList(int n) {
    return static_cast<CInstance**>(MemoryManager::Alloc(sizeof(CInstance*) * static_cast<size_t>(n), __FILE__, __LINE__, false));
}

}  // namespace

SWithIterator::~SWithIterator() {
    if (list) MemoryManager::Free(list);
    // Only reached with pSelf set when the body was left without End: an
    // error unwinding through it.
    if (pSelf) *pSelf = savedSelf;
    if (pOther) *pOther = savedOther;
}

int SWithIterator::Begin(CInstance** self, CInstance** other, int target) {
    savedSelf = *self;
    savedOther = *other;
    if (list) MemoryManager::Free(list);
    list = nullptr;
    cursor = nullptr;
    pSelf = self;
    pOther = other;

    switch (target) {
        case -1:
        case -6:
            *other = savedSelf;
            return 1;
        case -2:
            *self = savedOther;
            *other = savedSelf;
            return 1;
        case -4:
        case -5:
        case -7:
            return -1;
        case -3: {
            int n = 0;
            for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext)
                if (i->IsActive()) ++n;
            if (n == 0) return 0;
            CInstance* visitFirst = nullptr;
            if (n > 1) {
                list = NewList(n);
                list[0] = nullptr;
            }
            int k = 0;
            for (CInstance* i = Run_FirstActiveInstance(); i; i = i->pNext) {
                if (!i->IsActive()) continue;
                if (++k == n)
                    visitFirst = i;
                else
                    list[k] = i;
            }
            cursor = list ? list + n : nullptr;
            *self = visitFirst;
            *other = savedSelf;
            return n;
        }
        default:
            break;
    }
    if (target < -7) return 0;
    if (target < 100000) return CollectObject(self, other, target);
    CInstance* instance = Instance_IdMap.Find(target);
    if (!instance || !instance->IsActive()) return 0;
    *self = instance;
    *other = savedSelf;
    return 1;
}

int SWithIterator::CollectObject(CInstance** self, CInstance** other, int objectIndex) {
    // The family list, then the instances changed to the object or activated
    // during this step; one met twice keeps its later place. The lists are
    // walked as they stand (the instance iterator gives each instance once, at
    // its first place).
    const CObject* object = objectIndex >= 0 ? Object_Map.Find(objectIndex) : nullptr;
    if (object) {
        for (SObjectInstanceNode* node = object->instances; node && node->instance; node = node->next)
            if (node->instance->IsActive()) Collect(node->instance);
        for (const SInstanceArray* pending : {&Run_PendingObjectChanges, &Run_PendingActivations})
            for (int32_t k = 0; k < pending->count; ++k) {
                CInstance* i = pending->items[k];
                if (i && i->objectIndex == objectIndex && i->IsActive()) Collect(i);
            }
    }

    const int n = s_collection.count;
    if (n > 1) {
        list = NewList(n);
        list[0] = nullptr;
    }
    // The list is read off and emptied in one walk.
    int k = 0;
    CInstance* visitFirst = nullptr;
    for (CInstance* i = s_collection.first; i;) {
        CInstance* next = i->withLink.next;
        i->withLink = SWithLink{nullptr, nullptr, nullptr};
        if (++k == n)
            visitFirst = i;
        else
            list[k] = i;
        i = next;
    }
    s_collection = SWithCollection{};
    if (n == 0) return 0;
    cursor = list ? list + n : nullptr;
    *self = visitFirst;
    *other = savedSelf;
    return n;
}

void SWithIterator::End(CInstance** self, CInstance** other) {
    if (list) {
        MemoryManager::Free(list);
        list = nullptr;
    }
    cursor = nullptr;
    *self = savedSelf;
    *other = savedOther;
    pSelf = nullptr;
    pOther = nullptr;
}
