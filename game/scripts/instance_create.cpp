// Creates an instance at the depth the game's table gives its object.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(instance_create) {
    Trace trace("vnx_Script_instance_create");
    result.SetReal(0);
    const SValue none;
    const SValue& x = argc > 0 ? *argv[0] : none;
    const SValue& y = argc > 1 ? *argv[1] : none;
    const SValue& object = argc > 2 ? *argv[2] : none;
    const SValue depth = Run(vnx_Script_object_get_depth, self, other, {object});
    result = Call(self, other, func::instance_create_depth, {x, y, depth, object});
    return result;
}
