// An empty script kept by the game.
#include "GameCode.h"

GAME_SCRIPT(noteToFutureSelfForUpdatingThisGame) {
    (void)self, (void)other, (void)argc, (void)argv;
    gc::Trace trace("vnx_Script_noteToFutureSelfForUpdatingThisGame");
    result.SetReal(0);
    return result;
}
