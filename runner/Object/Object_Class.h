// The object definition as the runtime core uses it: name, index, parent and
// the list of the instances of the object and of all its descendants.
#pragma once
#include <cstdint>

class CInstance;

// Bits of CObject::flags.
constexpr uint32_t OBJECT_SOLID = 0x1;
constexpr uint32_t OBJECT_VISIBLE = 0x2;
constexpr uint32_t OBJECT_PERSISTENT = 0x4;

struct SObjectInstanceNode {
    SObjectInstanceNode* next;
    CInstance* instance;
};

class CObject {
public:
    char* name;               // tracked copy
    int32_t index;
    uint32_t flags;
    int32_t spriteIndex;
    int32_t maskIndex;
    float depth;
    int32_t parentIndex;      // negative for none
    CObject* pParent;         // null at the root
    // Instances of this object and of its descendants, in the order added.
    SObjectInstanceNode* instances;
    SObjectInstanceNode* lastInstance;

    CObject(int32_t index, const char* name);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // True as soon as a parent along the chain (each looked up in the store)
    // has the index.
    bool IsDescendantOf(int32_t index) const;
    // Appends to / removes from this object's instance list only.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
};
