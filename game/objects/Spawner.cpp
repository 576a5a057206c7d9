// The enemy spawner of a generated level: its scripts do the work.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(spawnerInit);
GAME_SCRIPT(spawnerStep);

void vnx_Object_Spawner_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Spawner_Create_0");
    Run(vnx_Script_spawnerInit, self, other);
}

void vnx_Object_Spawner_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Spawner_Step_0");
    Run(vnx_Script_spawnerStep, self, other);
}
