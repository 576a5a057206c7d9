// Letters of the final area and its arena: coral, debris, spike traps, air
// tanks, bubbles and shards round their cells, the arena's one gun module, a
// tomato, torches by chance, bones, the final boss and the cat.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

namespace {

// The state of the first final boss; no boss reads 0.
double BossState(CInstance* self) {
    CInstance* boss = Inst(Call(self, self, func::instance_find, {R(object::FINALBOSS), R(0)}));
    return boss ? Real(*I(boss, var::state)) : 0;
}

}  // namespace

GAME_SCRIPT(builderBoss) {
    Trace trace("vnx_Script_builderBoss");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double x = Real(*I(self, var::buildx));
    const double y = Real(BuiltinGet(self, builtin::y)) + 16 * Real(*I(self, var::k));
    switch (CellChar(self)) {
        case 'A': LevelCreate(self, x, y, object::coralSpike); break;
        case 'C': LevelCreate(self, x, y, object::limboDebris); break;
        case 'M': LevelCreate(self, x, y, object::spikeTrap); break;
        case 'T': LevelCreate(self, x, y, object::airTank); break;
        case '`': ScatterAround(self, x, y, object::airBubbleMicro); break;
        case ',': ScatterAround(self, x, y, object::limboShard); break;
        case 'Q':
            // One module per loaded set, never while the boss changes phase.
            if (Truth(*I(self, var::bossItemSpawn))) break;
            if (BossState(self) == 1) break;
            I(self, var::bossItemSpawn)->SetReal(1);
            LevelCreate(self, x, y, object::GunModule);
            break;
        case '9': LevelCreate(self, x, y, object::TomatoObtainable); break;
        case 'J':
            if (Choose(self, {R(0), R(1)}) == 1) LevelCreate(self, x, y, object::Torch);
            break;
        case 'Z': LevelCreate(self, x, y, object::catacombThings); break;
        case 'z': LevelCreate(self, x, y, object::FINALBOSS); break;
        case 'q': LevelCreate(self, x, y, object::Cat); break;
        default: break;
    }
    return result;
}
