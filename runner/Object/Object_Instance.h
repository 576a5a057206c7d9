// The live instance record as the runtime core uses it: identity, object,
// flag word, position, and the links of the room list and of with-statement
// collection. Its variables live in the slots of its script object.
#pragma once
#include <cstdint>

#include "Code/Code_ScriptObject.h"

class CObject;
class CInstance;

// Bits of CInstance::flags.
constexpr uint32_t INSTANCE_DELETED = 0x1;      // destroyed, waiting for the end-of-phase flush
constexpr uint32_t INSTANCE_DEACTIVATED = 0x2;
constexpr uint32_t INSTANCE_BBOX_DIRTY = 0x8;
constexpr uint32_t INSTANCE_VISIBLE = 0x10;
constexpr uint32_t INSTANCE_SOLID = 0x20;
constexpr uint32_t INSTANCE_PERSISTENT = 0x40;

// Link of an instance in a with-statement collection list.
struct SWithLink {
    CInstance* next;
    CInstance* previous;
    const void* list;  // the list holding the instance, null when in none
};

class CInstance : public CScriptObject {
public:
    uint32_t flags;
    int32_t id;
    int32_t objectIndex;
    CObject* pObject;        // the object definition, null when none has the index
    float x, y;
    float xstart, ystart;
    float xprevious, yprevious;
    CInstance* pNext;        // next instance of the room's instance list
    SWithLink withLink;

    // An instance of the object at (x, y); its variable count is the game's
    // instance-variable count. Not entered in any list or map.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool run);
    ~CInstance() override;

    // Neither destroyed nor deactivated: seen by targets -3 and object indexes.
    bool IsActive() const { return (flags & (INSTANCE_DELETED | INSTANCE_DEACTIVATED)) == 0; }
    bool IsDeleted() const { return (flags & INSTANCE_DELETED) != 0; }
};

// The counter new instance ids are taken from (next id = counter + 1).
extern int32_t Instance_IdCounter;

// Instance id -> instance.
class CInstanceIdMap {
public:
    CInstance* Find(int32_t id) const;
    void Insert(int32_t id, CInstance* instance);
    void Remove(int32_t id);
    void Clear();
    int32_t Count() const;
};
extern CInstanceIdMap Instance_IdMap;
