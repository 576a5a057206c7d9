#include "Run/Run_State.h"

int32_t Run_PendingRoom = ROOM_NONE;
int32_t Run_ExitCode = 0;
SCurrentEvent Run_CurrentEvent;

// The frame acts on the pending room; ending only records the request.
void game_end_native(int /*argc*/, SValue* /*args*/) {
    if (Run_PendingRoom != ROOM_ABORTGAME) Run_PendingRoom = ROOM_ENDGAME;
}
