// Stand-ins for the services of areas not built yet that the miscellaneous
// group calls: the GIF built-ins (declared in Function_Misc.h). Each name is
// the one its owner will define; the owner's definition replaces the one in
// Function_Services.cpp.
#pragma once
#include <cstdint>

// The debugger link's message queue (Debug_QueueMessage, Debug_MessagesOn).
#include "Debug/Debug_Link.h"
