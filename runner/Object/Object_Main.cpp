// Minimal object store until object definitions are loaded from the archive.
#include "Object/Object_Main.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Object/Object_Class.h"

CObjectMap Object_Map;

namespace {
std::unordered_map<int32_t, CObject*>& Store() {
    static std::unordered_map<int32_t, CObject*>* store = new std::unordered_map<int32_t, CObject*>();
    return *store;
}
}  // namespace

CObject* CObjectMap::Find(int32_t index) const {
    auto it = Store().find(index);
    return it == Store().end() ? nullptr : it->second;
}

void CObjectMap::Insert(int32_t index, CObject* object) { Store()[index] = object; }
void CObjectMap::Remove(int32_t index) { Store().erase(index); }
int32_t CObjectMap::Count() const { return static_cast<int32_t>(Store().size()); }

void Object_Init() {
    for (auto& entry : Store()) delete entry.second;
    Store().clear();
}

int32_t Object_Add() {
    int32_t index = Object_Count();
    char name[32];
    snprintf(name, sizeof name, "__newobject%d", index);
    delete Object_Map.Find(index);
    Object_Map.Insert(index, new CObject(index, name));
    return index;
}

int32_t Object_Exists(int32_t index) { return Object_Map.Find(index) ? 1 : 0; }

int32_t Object_Find(const char* name) {
    if (!name) return -1;
    for (auto& entry : Store())
        if (entry.second->name && strcmp(entry.second->name, name) == 0) return entry.first;
    return -1;
}

int32_t Object_Count() { return Object_Map.Count(); }

const char* Object_GetName(int32_t objectIndex) {
    const CObject* object = Object_Map.Find(objectIndex);
    return (object && object->name) ? object->name : "<undefined>";
}

const char* GetEventName(int32_t type, int32_t /*subtype*/) {
    static const char* const names[] = {"Create Event", "Destroy Event", "Alarm Event", "Step Event",
                                        "Collision Event", "Keyboard Event", "Mouse Event", "Other Event",
                                        "Draw Event", "Key Press Event", "Key Release Event", "Trigger Event",
                                        "Clean Up Event", "Gesture Event", "Pre Create Event"};
    if (type >= 0 && type < 15) return names[type];
    return "Unknown Event";
}
