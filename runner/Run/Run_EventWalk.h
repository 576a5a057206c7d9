// The walk every per-event pass makes: for each object index of the (type,
// subtype) event list, ascending, that object's own instances in the order
// they were added. The successor is read before an instance is visited, so an
// event may destroy or change the instance it runs for; a node without an
// instance ends the object's list. Destroyed and deactivated instances are
// skipped, and so are those made after the pass began (creation serial above
// the pass's threshold).
#pragma once
#include <cstdint>

#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Lists.h"

// Takes the pass counter as a pass's threshold and raises it.
inline int64_t Run_BeginPass() { return Run_PassCounter++; }

template <class Visit>
void Run_ForEachEventInstance(int32_t type, int32_t subtype, int64_t threshold, Visit&& visit) {
    const SEventList& list = Object_EventList(type, subtype);
    for (int32_t k = 0; k < list.count; ++k) {
        const CObject* object = Object_Map.Find(list.objects[k]);
        if (!object) continue;
        for (SObjectInstanceNode* node = object->ownInstances.head; node && node->instance;) {
            SObjectInstanceNode* next = node->next;
            CInstance* instance = node->instance;
            if (instance->IsActive() && instance->creationSerial <= threshold) visit(instance);
            node = next;
        }
    }
}
