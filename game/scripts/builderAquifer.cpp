// Aquifer letters: coral, the gate switch, chests (none in hard mode),
// bubbles round a grave accent, the water line and the shooter.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(builderAquifer) {
    Trace trace("vnx_Script_builderAquifer");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double x = Real(*I(self, var::buildx));
    const double y = Real(BuiltinGet(self, builtin::y)) + 16 * Real(*I(self, var::k));
    switch (CellChar(self)) {
        case 'A': LevelCreate(self, x, y, object::coralSpike); break;
        case 'S': LevelCreate(self, x, y, object::GateSwitch); break;
        case 'T':
            if (!Truth(*G(var::hardMode))) LevelCreate(self, x, y, object::Clam);
            break;
        case '`': ScatterAround(self, x, y, object::airBubbleMicro); break;
        // The line spans the whole room from the shaft's left border, mirrored or not.
        case '~': LevelCreate(self, 160, y, object::WaterLine); break;
        case '>': LevelCreate(self, x, y, object::enmShooter); break;
        default: break;
    }
    return result;
}
