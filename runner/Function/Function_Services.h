// Stand-ins for the services of areas not built yet that the miscellaneous
// group calls: the live counts that
// debug_event "ResourceCounts" prints. Each name is the one its owner will
// define; the owner's definition replaces the one in Function_Services.cpp.
// The GIF built-ins' stand-ins (declared in Function_Misc.h) live there too.
#pragma once
#include <cstdint>

// The debugger link's message queue (Debug_QueueMessage, Debug_MessagesOn).
#include "Debug/Debug_Link.h"

// Live count of surfaces (none exist yet: 0); the particle area, the motion
// grids and the audio system count their own.
int32_t Surface_CountLive();

// The six HTTP names of the file group until the networking link provides their
// routines: each answers -1 and starts nothing.
class CInstance;
struct SValue;
void F_http_post_string(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_get(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_get_file(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_request(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_get_request_crossorigin(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_http_set_request_crossorigin(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
