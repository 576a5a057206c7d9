// Minimal object store until object definitions are loaded from the archive.
#include "Object/Object_Main.h"

const char* Object_GetName(int32_t /*objectIndex*/) { return "<undefined>"; }

const char* GetEventName(int32_t type, int32_t /*subtype*/) {
    static const char* const names[] = {"Create Event", "Destroy Event", "Alarm Event", "Step Event",
                                        "Collision Event", "Keyboard Event", "Mouse Event", "Other Event",
                                        "Draw Event", "Key Press Event", "Key Release Event", "Trigger Event",
                                        "Clean Up Event", "Gesture Event", "Pre Create Event"};
    if (type >= 0 && type < 15) return names[type];
    return "Unknown Event";
}
