// 1 in the five surface rooms, else 0.
#include "GameCode.h"

using namespace gc;
using namespace game;

// These are the same five rooms that the pose table in groundPlayerSet covers.
GAME_SCRIPT(groundRoom) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_groundRoom");
    // The result stays 0 unless a room matches, and the first match ends the search.
    result.SetReal(0);
    const SValue current = BuiltinGet(self, builtin::room);
    for (int32_t r : {room::rmMenu, room::rmGroundRuin, room::rmGroundGrave, room::rmGroundMeteor, room::rmGroundDouble})
        if (Equal(current, R(r))) {
            result.SetReal(1);
            break;
        }
    return result;
}
