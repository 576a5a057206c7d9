// The current room's size, for the searches that step a pixel at a time and
// must end within the room whatever lies in it.
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

double Game_RoomWidth() { return Room_Current ? Room_Current->m_width : 0; }
double Game_RoomHeight() { return Room_Current ? Room_Current->m_height : 0; }
