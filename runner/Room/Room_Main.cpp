// Minimal room store until rooms are loaded from the archive.
#include "Room/Room_Main.h"

const char* Room_GetName(int32_t /*roomIndex*/) { return "<undefined>"; }
