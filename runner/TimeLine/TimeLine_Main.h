// The timeline store as the runtime core sees it.
#pragma once
#include <cstdint>

// The timeline's name, "<undefined>" when no timeline has that index.
const char* TimeLine_GetName(int32_t timelineIndex);
