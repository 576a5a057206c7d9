// Limbo letters: spikes, debris, bubbles round a grave accent, and a few
// enemies by chance.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

// The bubbles flag decides whether a grave accent spawns bubbles, and the gas flag decides whether
// 'd' can spawn gasSpin; builderLimbo passes true for both.
void gc::LimboLegend(CInstance* self, bool bubbles, bool gas) {
    const double x = Real(*I(self, var::buildx));
    const double y = Real(BuiltinGet(self, builtin::y)) + 16 * Real(*I(self, var::k));
    // Each call makes a fresh Choose draw that passes one time in two.
    auto half = [self] { return Truth(R(Choose(self, {R(0), R(1)}))); };
    switch (CellChar(self)) {
        case 'A': LevelCreate(self, x, y, object::objSpike_n); break;
        case '^':
            if (half()) LevelCreate(self, x, y, object::objSpike_n);
            break;
        case 'C': LevelCreate(self, x, y, object::limboDebris); break;
        case '`':
            if (!bubbles) break;
            // Four bubbles are placed, each offset by up to 32 pixels sideways and 16 pixels up or
            // down from the cell.
            for (int n = 0; n < 4; ++n) {
                const double bx = x + Real(Call(self, self, func::random_range, {R(-32), R(32)}));
                const double by = y + Real(Call(self, self, func::random_range, {R(-16), R(16)}));
                LevelCreate(self, bx, by, object::airBubbleMicro);
            }
            break;
        case 'b':
            if (half()) LevelCreate(self, x, y, object::enmEyefish);
            break;
        case 'd':
            // The && order means the half draw is taken only when gas is allowed and hard mode is
            // off, so those cases use no random number.
            if (gas && !Truth(*G(var::hardMode)) && half()) LevelCreate(self, x, y, object::gasSpin);
            break;
        case '%':
            if (half()) LevelCreate(self, x, y, object::enmCrawler);
            break;
        default: break;
    }
}

GAME_SCRIPT(builderLimbo) {
    Trace trace("vnx_Script_builderLimbo");
    (void)other, (void)argc, (void)argv;
    // The legend runs before the result is set, and the script always returns 0.
    LimboLegend(self, true, true);
    result.SetReal(0);
    return result;
}
