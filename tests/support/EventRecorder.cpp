/*
 * Keeps a script table whose entry 0 runs Record, which appends self, other and the current
 * event's object, type and subtype to a process-wide list. Installing resets the spare entries,
 * binds the table and clears the list; tests then point spare entries at their own routines.
 */
#include "EventRecorder.h"

#include "Code/Code_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Run/Run_State.h"

namespace {

void Record(CInstance* self, CInstance* other) { EventRecorder_Record(self, other); }

SScriptTableEntry s_table[kEventRoutines] = {
    {"record", reinterpret_cast<CodeRoutine>(&Record)},
};

}  // namespace

std::vector<SEventCall>& EventCalls() {
    static std::vector<SEventCall> calls;
    return calls;
}

void EventRecorder_Record(CInstance* self, CInstance* other) {
    const SCurrentEvent& e = Run_CurrentEvent;
    EventCalls().push_back(SEventCall{self, other, e.objectIndex, e.type, e.subtype});
}

void EventRecorder_Install() {
    // Entries from 1 up are reset on every install, so a routine set by an earlier test does not
    // carry over.
    for (int32_t i = 1; i < kEventRoutines; ++i) s_table[i] = SScriptTableEntry{"test", nullptr};
    Code_SetScriptTable(s_table, kEventRoutines);
    EventCalls().clear();
}

void EventRecorder_Remove() { Code_SetScriptTable(nullptr, 0); }

void EventRecorder_SetRoutine(int32_t index, TestEventRoutine routine) {
    if (index > 0 && index < kEventRoutines) s_table[index].routine = reinterpret_cast<CodeRoutine>(routine);
}

CEvent* AddOwnEvent(int32_t objectIndex, int32_t type, int32_t subtype, int32_t codeIndex) {
    CObject* object = Object_Map.Find(objectIndex);
    if (!object) return nullptr;
    auto* event = new CEvent;
    event->owner = objectIndex;
    event->LoadFromArchive(codeIndex);
    const uint64_t key = Event_Key(type, subtype);
    CEvent* earlier = object->events.Find(key);
    object->events.Insert(key, event);
    // Insert replaces the entry for the key, and the old event is deleted only when this object
    // owns it; one with another owner is left alone.
    if (earlier && earlier->owner == objectIndex) delete earlier;
    return event;
}
