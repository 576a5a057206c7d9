// The event performer: every object event that runs goes through here. It
// finds the event in the object's merged map, bounds the nesting, publishes the
// current-event state and runs the event's code unit.
#pragma once
#include <cstdint>

class CInstance;
class CEvent;

// Events nest at most this deep; the next one is a fatal error.
constexpr int32_t EVENT_MAX_DEPTH = 32;

// Event types that still run while a room change is pending (bit per type):
// Create, Destroy, Alarm, Other and PreCreate.
constexpr uint32_t EVENT_ROOM_CHANGE_MASK = 0x4087;

// The action built-ins' relative flag; every event starts with it clear.
extern bool Action_Relative;

// Runs the event (type, subtype) of the object for self and other. No filter.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// The CleanUp rule and the room-change filter with the instance's flags, then PerformEvent.
void PerformEventAsObject(CInstance* instance, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// PerformEventAsObject with the instance's own object; a null instance does nothing.
void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t subtype);
// The event for every instance of the current room, in list order.
void PerformEventAll(int32_t type, int32_t subtype);

// Number of events running inside PerformEvent.
int32_t Event_Depth();
