// Minimal bodies of the services of Function_Services.h and of the GIF
// built-ins, until their areas provide them.
#include "Function/Function_Services.h"

#include <cstdarg>
#include <cstdio>

#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Function/Function_Misc.h"

namespace {
struct SQueued {
    int32_t kind;
    char text[256];
};
SQueued s_queued[16];
int32_t s_queuedCount = 0;  // every message queued since the last clear
}  // namespace

void Debug_QueueMessage(int32_t kind, const char* format, ...) {
    SQueued& q = s_queued[s_queuedCount++ % 16];
    q.kind = kind;
    va_list args;
    va_start(args, format);
    vsnprintf(q.text, sizeof q.text, format, args);
    va_end(args);
}

int32_t Debug_QueuedCount() { return s_queuedCount; }

const char* Debug_QueuedMessage(int32_t back, int32_t* kind) {
    if (back < 0 || back >= 16 || back >= s_queuedCount) return nullptr;
    const SQueued& q = s_queued[(s_queuedCount - 1 - back) % 16];
    if (kind) *kind = q.kind;
    return q.text;
}

void Debug_ClearQueued() { s_queuedCount = 0; }

bool Debug_MessagesOn() { return g_ArchiveGeneration2 && g_GameHeader.debug == 0; }

int32_t Surface_CountLive() { return 0; }
int32_t MPGrid_CountLive() { return 0; }
int32_t PartSystem_CountLive() { return 0; }
int32_t PartType_CountLive() { return 0; }
int32_t PartEmitter_CountLive() { return 0; }

// ---- GIF recording: no recorder yet, every call fails ------------------------------------

void F_gif_add_surface(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_save(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_save_buffer(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_open(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
