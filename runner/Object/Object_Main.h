// The object store as the rest of the runner sees it.
#pragma once
#include <cstdint>

class CObject;

// Object index -> object definition.
class CObjectMap {
public:
    CObject* Find(int32_t index) const;
    void Insert(int32_t index, CObject* object);
    void Remove(int32_t index);
    int32_t Count() const;
};
extern CObjectMap Object_Map;

// Empties the object store (every definition deleted).
void Object_Init();
// A new empty definition named "__newobject<index>" under index = the previous
// object count; returns the index.
int32_t Object_Add();
// 1 when the store holds an object of that index, else 0.
int32_t Object_Exists(int32_t index);
// Index of the object with exactly that name, -1 when none.
int32_t Object_Find(const char* name);
// Number of objects in the store.
int32_t Object_Count();

// The object's name, "<undefined>" when no object has that index.
const char* Object_GetName(int32_t objectIndex);

// Readable event name for error reports ("Create Event", "Step Event", ...).
const char* GetEventName(int32_t type, int32_t subtype);
