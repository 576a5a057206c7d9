// Destroys the calling instance (Destroy, then CleanUp, then marked deleted).
#include "Function/Function_Game.h"
#include "GameCode.h"

GAME_SCRIPT(action_kill_object) {
    (void)argc, (void)argv;
    gc::Trace trace("vnx_Script_action_kill_object");
    result.SetReal(0);
    instance_destroy_native(self, other, 0, nullptr);
    return result;
}
