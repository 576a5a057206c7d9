// Stand-ins for the services of areas not built yet that the miscellaneous
// group calls: the debugger link's message queue and the live counts that
// debug_event "ResourceCounts" prints. Each name is the one its owner will
// define; the owner's definition replaces the one in Function_Services.cpp.
// The GIF built-ins' stand-ins (declared in Function_Misc.h) live there too.
#pragma once
#include <cstdint>

// Queues a text for the remote debugger. With no debugger link the texts are
// only kept, the last 16, for tests to read (Debug_QueuedMessage, newest 0).
void Debug_QueueMessage(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
int32_t Debug_QueuedCount();
const char* Debug_QueuedMessage(int32_t back, int32_t* kind);
void Debug_ClearQueued();
// Texts go to the remote debugger only from a second-generation archive whose
// header's first byte is 0.
bool Debug_MessagesOn();

// Live counts of surfaces, motion-planning grids, particle systems, particle
// types and particle emitters (none exist yet: 0); the audio emitters are counted
// by the audio system (Sound/Audio_Main.h).
int32_t Surface_CountLive();
int32_t MPGrid_CountLive();
int32_t PartSystem_CountLive();
int32_t PartType_CountLive();
int32_t PartEmitter_CountLive();
