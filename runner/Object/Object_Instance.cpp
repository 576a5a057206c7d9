// Minimal instance record: construction and the id map.
#include "Object/Object_Instance.h"

#include <unordered_map>

#include "Object/Object_Main.h"
#include "Variable/Variable_Names.h"

int32_t Instance_IdCounter = 100000;
CInstanceIdMap Instance_IdMap;

namespace {
std::unordered_map<int32_t, CInstance*>& IdTable() {
    static std::unordered_map<int32_t, CInstance*>* table = new std::unordered_map<int32_t, CInstance*>();
    return *table;
}
}  // namespace

CInstance::CInstance(float x_, float y_, int32_t id_, int32_t objectIndex_, bool /*run*/)
    : CScriptObject(Code_Variable_InstanceCount(), VALUE_UNSET),
      flags(INSTANCE_VISIBLE),
      id(id_),
      objectIndex(objectIndex_),
      pObject(Object_Map.Find(objectIndex_)),
      x(x_),
      y(y_),
      xstart(x_),
      ystart(y_),
      xprevious(x_),
      yprevious(y_),
      pNext(nullptr),
      withLink{nullptr, nullptr, nullptr} {}

CInstance::~CInstance() = default;

CInstance* CInstanceIdMap::Find(int32_t id) const {
    auto it = IdTable().find(id);
    return it == IdTable().end() ? nullptr : it->second;
}

void CInstanceIdMap::Insert(int32_t id, CInstance* instance) { IdTable()[id] = instance; }
void CInstanceIdMap::Remove(int32_t id) { IdTable().erase(id); }
void CInstanceIdMap::Clear() { IdTable().clear(); }
int32_t CInstanceIdMap::Count() const { return static_cast<int32_t>(IdTable().size()); }
