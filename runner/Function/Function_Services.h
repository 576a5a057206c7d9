// Stand-ins for the services of areas not built yet that the miscellaneous
// group calls: the debugger link's message queue and the live counts that
// debug_event "ResourceCounts" prints. Each name is the one its owner will
// define; the owner's definition replaces the one in Function_Services.cpp.
// The GIF built-ins' stand-ins (declared in Function_Misc.h) live there too.
#pragma once
#include <cstdint>

// Queues a text for the remote debugger (no debugger link: dropped).
void Debug_QueueMessage(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Live counts of surfaces, motion-planning grids, particle systems, particle
// types and particle emitters (none exist yet: 0); the audio emitters are counted
// by the audio system (Sound/Audio_Main.h).
int32_t Surface_CountLive();
int32_t MPGrid_CountLive();
int32_t PartSystem_CountLive();
int32_t PartType_CountLive();
int32_t PartEmitter_CountLive();
