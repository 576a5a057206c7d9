#include "Object/Object_Class.h"

#include "Code/Code_Convert.h"
#include "Code/Code_String.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"

CObject::CObject(int32_t index_, const char* name_)
    : name(String_Dup(name_)),
      index(index_),
      flags(OBJECT_VISIBLE),
      spriteIndex(-1),
      maskIndex(-1),
      depth(0.0f),
      parentIndex(-100),
      pParent(nullptr),
      instances(nullptr),
      lastInstance(nullptr) {}

CObject::~CObject() {
    Code_Free(name);
    while (SObjectInstanceNode* node = instances) {
        instances = node->next;
        VN_Free(node);
    }
}

bool CObject::IsDescendantOf(int32_t target) const {
    // The chain is bounded by the store's size: a malformed parent cycle ends.
    int32_t steps = Object_Count() + 1;
    int32_t parent = parentIndex;
    while (parent >= 0 && steps-- > 0) {
        if (parent == target) return true;
        const CObject* object = Object_Map.Find(parent);
        if (!object) return false;
        parent = object->parentIndex;
    }
    return false;
}

void CObject::AddInstance(CInstance* instance) {
    SObjectInstanceNode* node = static_cast<SObjectInstanceNode*>(VN_Alloc(sizeof(SObjectInstanceNode)));
    node->next = nullptr;
    node->instance = instance;
    if (lastInstance)
        lastInstance->next = node;
    else
        instances = node;
    lastInstance = node;
}

void CObject::RemoveInstance(CInstance* instance) {
    SObjectInstanceNode* previous = nullptr;
    for (SObjectInstanceNode* node = instances; node; previous = node, node = node->next) {
        if (node->instance != instance) continue;
        if (previous)
            previous->next = node->next;
        else
            instances = node->next;
        if (lastInstance == node) lastInstance = previous;
        VN_Free(node);
        return;
    }
}
