// Gives the calling instance its main camera: free in the surface rooms, the
// debug room and the frog boss room; no auto-scroll in the level room.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrSpawnCamera) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrSpawnCamera");
    result.SetReal(0);
    SValue* myCam = I(self, var::myCam);
    *myCam = Run(vnx_Script_instance_create, self, other,
                 {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), R(object::camMain)});
    const SValue current = BuiltinGet(self, builtin::room);
    const int32_t camera = myCam->ToInt32();
    if (Truth(Run(vnx_Script_groundRoom, self, other)) || Equal(current, R(room::rmDebug)) || Equal(current, R(room::rmBossFrog))) {
        const SValue one = R(1);
        Variable_SetInstanceValueForTarget(camera, var::freeCam, ARRAY_INDEX_NONE, &one);
    }
    if (Equal(current, R(room::rmMain))) {
        const SValue zero = R(0);
        Variable_SetInstanceValueForTarget(camera, var::autoScroll, ARRAY_INDEX_NONE, &zero);
    }
    return result;
}
