// A small world of objects and instances for runtime tests: the variable
// tables, the global instance, a current room, objects with parents, and
// instances entered in the id map, the room's active list and their objects'
// instance lists.
#pragma once
#include <cstdint>
#include <vector>

#include "Run/Run_Room.h"

class CInstance;

class CInstanceWorld {
public:
    // Name tables of the given counts, the built-in variable table and the
    // global instance.
    explicit CInstanceWorld(int32_t globalCount = 16, int32_t instanceCount = 16);
    ~CInstanceWorld();
    CInstanceWorld(const CInstanceWorld&) = delete;
    CInstanceWorld& operator=(const CInstanceWorld&) = delete;

    // A new object (parent -100 for none); returns its index.
    int32_t AddObject(const char* name, int32_t parent = -100);
    // A new instance of the object with the next id, placed in the room list
    // and the id map, and in the instance lists of its object and ancestors.
    CInstance* Create(int32_t objectIndex, float x = 0.0f, float y = 0.0f);
    // An instance in no list or map, as the caller of a with-statement.
    CInstance* Loose(int32_t objectIndex = -1);
    // Marks the instance destroyed: its record lives on until the world ends,
    // as it does until the end of the step phase.
    static void Destroy(CInstance* instance);
    static void Deactivate(CInstance* instance);

    SRunRoom room;

private:
    std::vector<CInstance*> m_instances;
};
