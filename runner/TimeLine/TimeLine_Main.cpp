// Minimal timeline store until timelines are loaded from the archive.
#include "TimeLine/TimeLine_Main.h"

const char* TimeLine_GetName(int32_t /*timelineIndex*/) { return "<undefined>"; }
