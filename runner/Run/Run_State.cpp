#include "Run/Run_State.h"

#include "Code/Code_Function.h"
#include "Run/Run_Switch.h"

int32_t Run_PendingRoom = ROOM_NONE;
int32_t Run_ExitCode = 0;
SCurrentEvent Run_CurrentEvent;
SRunGameSpeed Run_GameSpeed;

// The frame acts on the pending room; ending records the request (and the
// exit code, when one is given) after the game-end code units ran once.
void game_end_native(int argc, SValue* args) {
    if (argc > 0 && args) Run_ExitCode = KLGI32(args, 0);
    Command_GameEnd();
}
