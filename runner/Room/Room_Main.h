// The room store as the runtime core sees it.
#pragma once
#include <cstdint>

// The room's name, "<undefined>" when no room has that index.
const char* Room_GetName(int32_t roomIndex);
