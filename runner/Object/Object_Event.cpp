// The event performer and the readable names of events and keys.
#include "Object/Object_Event.h"

#include <cstdio>

#include "Code/Code_Error.h"
#include "Code/Code_Main.h"
#include "Code/Code_Value.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Lists.h"
#include "Run/Run_Room.h"
#include "Run/Run_State.h"

bool Action_Relative = false;

namespace {

int32_t s_depth = 0;

// Runs an event's code with the relative flag saved and cleared.
inline void RunEventCode(CInstance* self, CInstance* other, const CEvent* event) {
    // The caller's flag is put back afterwards, so an event nested inside an action does not
    // change the relative mode of the code that called it; the code's result is dropped.
    const bool relative = Action_Relative;
    Action_Relative = false;
    SValue result;
    Code_Run(self, other, event->pCode, &result, 1);
    Action_Relative = relative;
}

// While a room change is pending only five kinds run. Creation and destruction
// always finish, whatever the persistence: a Create sequence cut short by a
// room request would leave instances half made, and an instance destroyed
// after one would go without its Destroy. Alarms and Other events run only
// where the instance or the room goes on (persistent).
inline bool PassesRoomChangeFilter(const CInstance* instance, int32_t type) {
    // With no room pending every type passes. Otherwise the mask is tested only below bit 15,
    // which also keeps the shift in range for any type value, including negative ones made huge by
    // the cast.
    if (Run_PendingRoom == ROOM_NONE) return true;
    if (static_cast<uint32_t>(type) >= 15 || !((EVENT_ROOM_CHANGE_MASK >> type) & 1u)) return false;
    if (type == EVENT_CREATE || type == EVENT_PRECREATE || type == EVENT_DESTROY) return true;
    return instance->IsPersistent() || Run_RoomIsPersistent();
}

}  // namespace

int32_t Event_Depth() { return s_depth; }

// Looks the event up through the object, so an object without it does nothing. The depth counter
// goes up before the check and down on every path, so a failing call still leaves it balanced.
// With EVENT_MAX_DEPTH at 32, calls entered at depths 0 to 31 run and the one entered at depth 32
// reports the error instead of running.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    const CObject* object = Object_Map.Find(objectIndex);
    if (!object) return;
    const CEvent* event = object->FindEvent(type, subtype);
    if (!event) return;
    const int32_t depth = s_depth++;
    if (depth >= EVENT_MAX_DEPTH) {
        VM_Error("%s", "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    } else {
        // The current-event record is saved and put back around the code, so an event performed
        // from inside another event's code hands the outer event's object, type, subtype and
        // action number back when it returns.
        SCurrentEvent& current = Run_CurrentEvent;
        const int32_t savedObject = current.objectIndex, savedType = current.type, savedSubtype = current.subtype;
        const int32_t savedAction = current.actionNumber;
        // The owner is the object that defines the event, which need not be objectIndex, the
        // object asked for.
        current.objectIndex = event->owner;
        current.type = type;
        current.subtype = subtype;
        current.actionNumber = 0;
        RunEventCode(self, other, event);
        current.objectIndex = savedObject;
        current.type = savedType;
        current.subtype = savedSubtype;
        current.actionNumber = savedAction;
    }
    --s_depth;
}

// CleanUp skips the room-change filter entirely and depends only on the error flag; every other
// type must pass the filter before PerformEvent.
void PerformEventAsObject(CInstance* instance, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (!instance) return;
    if (type == EVENT_CLEANUP) {
        // A runtime error swallowed by the last code run skips the clean-up.
        if (g_VMErrorRaised) return;
    } else if (!PassesRoomChangeFilter(instance, type)) {
        return;
    }
    PerformEvent(instance, other, objectIndex, type, subtype);
}

void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t subtype) {
    if (!instance) return;
    PerformEventAsObject(instance, other, instance->objectIndex, type, subtype);
}

void PerformEventAll(int32_t type, int32_t subtype) {
    SRunRoom* room = Run_CurrentRoom;
    // Nothing runs at all while a room change is pending or before a room exists, so the filter
    // below only matters for a change requested by one of the events in this walk.
    if (Run_PendingRoom != ROOM_NONE || !room) return;
    for (CInstance* instance = room->active.first; instance;) {
        // The next instance is read before the event runs, so an event that unlinks or frees the
        // current instance does not break the walk.
        CInstance* next = instance->pNext;
        if (instance->IsActive()) {
            if (type == EVENT_CLEANUP) {
                if (!g_VMErrorRaised) PerformEvent(instance, instance, instance->objectIndex, type, subtype);
            } else if (PassesRoomChangeFilter(instance, type)) {
                // Each instance is its own other here.
                PerformEvent(instance, instance, instance->objectIndex, type, subtype);
            }
        }
        instance = next;
    }
}

// ---- names -----------------------------------------------------------------------------

namespace {

const char* MouseName(int32_t subtype) {
    static const char* const kNames[62] = {
        "Left Button", "Right Button", "Middle Button", "No Button", "Left Pressed", "Right Pressed", "Middle Pressed",
        "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave", nullptr, nullptr, nullptr,
        nullptr, "Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up", "Joystick 1 Down", nullptr,
        "Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4",
        "Joystick 1 Button 5", "Joystick 1 Button 6", "Joystick 1 Button 7", "Joystick 1 Button 8", nullptr, nullptr,
        "Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down", nullptr, "Joystick 2 Button 1",
        "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4", "Joystick 2 Button 5",
        "Joystick 2 Button 6", "Joystick 2 Button 7", "Joystick 2 Button 8", nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, "Glob Left Button", "Glob Right Button", "Glob Middle Button", "Glob Left Pressed",
        "Glob Right Pressed", "Glob Middle Pressed", "Glob Left Released", "Glob Right Released",
        "Glob Middle Released", nullptr, "Mouse Wheel Up", "Mouse Wheel Down"};
    // Holes in the table, for example 12 to 15, give "<unknown>" like out-of-range subtypes do.
    if (subtype < 0 || subtype > 61 || !kNames[subtype]) return "<unknown>";
    return kNames[subtype];
}

const char* OtherName(int32_t subtype) {
    // Formatted names share this static buffer, so a returned pointer stays valid only until the
    // next formatted call.
    static char buffer[32];
    switch (subtype) {
        case 0: return "Outside Room";
        case 1: return "Intersect Boundary";
        case 2: return "Game Start";
        case 3: return "Game End";
        case 4: return "Room Start";
        case 5: return "Room End";
        case 6: return "No More Lives";
        case 7: return "Animation End";
        case 8: return "End Of Path";
        case 9: return "No More Health";
        case 30: return "Close Button";
        case 58: return "Animation Update";
        default: break;
    }
    // User events take subtypes 10 to 25, numbered from 0: subtype 13 gives "User Defined 3".
    if (subtype >= 10 && subtype <= 25) {
        snprintf(buffer, sizeof buffer, "User Defined %d", subtype - 10);
        return buffer;
    }
    // Views 0 to 7 map to subtypes 40 to 47 for Outside View and 50 to 57 for Boundary View; 52
    // gives "Boundary View 2".
    if (subtype >= 40 && subtype <= 47) {
        snprintf(buffer, sizeof buffer, "Outside View %d", subtype - 40);
        return buffer;
    }
    if (subtype >= 50 && subtype <= 57) {
        snprintf(buffer, sizeof buffer, "Boundary View %d", subtype - 50);
        return buffer;
    }
    return "<unknown>";
}

const char* AsyncName(int32_t subtype) {
    static const char* const kNames[16] = {"Image Loaded", "Sound Loaded", "HTTP", "Dialog", "<unknown>", "<unknown>",
                                           "IAP", "Cloud", "Networking", "Steam", "Social", "Push", "Save-Load",
                                           "Audio Recording", "Audio Playback", "System Event"};
    // Async subtypes start at 60, so 62 reads kNames[2], "HTTP"; anything outside 60 to 75 is
    // unknown.
    return (subtype >= 60 && subtype <= 75) ? kNames[subtype - 60] : "<unknown>";
}

}  // namespace

const char* GetKeyName(int32_t key) {
    // Like OtherName, formatted results live in one static buffer that the next formatted call
    // overwrites; named keys return literals.
    static char buffer[64];
    switch (key) {
        case 0: return "<no key>";
        case 1: return "<any key>";
        case 8: return "<Backspace>";
        case 9: return "<Tab>";
        case 13: return "<Enter>";
        case 16: return "<Shift>";
        case 17: return "<Ctrl>";
        case 18: return "<Alt>";
        case 27: return "<Escape>";
        case 32: return "<Space>";
        case 33: return "<Page Up>";
        case 34: return "<Page Down>";
        case 35: return "<End>";
        case 36: return "<Home>";
        case 37: return "<Left>";
        case 38: return "<Up>";
        case 39: return "<Right>";
        case 40: return "<Down>";
        case 45: return "<Insert>";
        case 46: return "<Delete>";
        case 106: return "Keypad *";
        case 107: return "Keypad +";
        case 109: return "Keypad -";
        case 110: return "Keypad .";
        case 111: return "Keypad /";
        default: break;
    }
    // Digit and letter codes equal their ASCII characters, so 65 prints as "A-key" and 48 as
    // "0-key".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
        snprintf(buffer, sizeof buffer, "%c-key", key);
    } else if (key >= 96 && key <= 105) {
        // Keypad digits run 96 to 105, so 96 gives "Keypad-0".
        snprintf(buffer, sizeof buffer, "Keypad-%d", key - 96);
    } else if (key >= 112 && key <= 123) {
        // Function keys start at 112, so subtracting 111 numbers them from 1: 112 gives "F1", 123
        // gives "F12".
        snprintf(buffer, sizeof buffer, "F%d", key - 111);
    } else {
        return "<unknown>";
    }
    return buffer;
}

const char* GetEventName(int32_t type, int32_t subtype) {
    // GetKeyName, MouseName, OtherName and AsyncName write into their own buffers, so their text
    // is copied here before this buffer is returned; the next formatted call overwrites it.
    static char buffer[512];
    switch (type) {
        case EVENT_CREATE: return "Create Event";
        case EVENT_DESTROY: return "Destroy Event";
        case EVENT_ALARM: snprintf(buffer, sizeof buffer, "Alarm Event for alarm %d", subtype); break;
        case EVENT_STEP: snprintf(buffer, sizeof buffer, " Step Event%d", subtype); break;
        case EVENT_COLLISION: snprintf(buffer, sizeof buffer, " Step Event%s", Object_GetName(subtype)); break;
        case EVENT_KEYBOARD: snprintf(buffer, sizeof buffer, "Keyboard Event for %s Key", GetKeyName(subtype)); break;
        case EVENT_MOUSE: snprintf(buffer, sizeof buffer, "Mouse Event for %s", MouseName(subtype)); break;
        case EVENT_OTHER:
            // The Other type covers two ranges: subtypes up to 59 are named by OtherName, anything
            // above by AsyncName, which names only 60 to 75.
            if (subtype <= 59) snprintf(buffer, sizeof buffer, "Other Event: %s", OtherName(subtype));
            else snprintf(buffer, sizeof buffer, "Async Event: %s", AsyncName(subtype));
            break;
        case EVENT_DRAW: return "Draw Event";
        case EVENT_KEYPRESS: snprintf(buffer, sizeof buffer, "Key Press Event for %s Key", GetKeyName(subtype)); break;
        case EVENT_KEYRELEASE:
            snprintf(buffer, sizeof buffer, "Key Release Event for %s Key", GetKeyName(subtype));
            break;
        case EVENT_PRECREATE: return "PreCreate Event";
        default: return "<Unknown Event>";
    }
    return buffer;
}
