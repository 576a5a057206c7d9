// Catacomb letters: spikes, traps, props and enemies, most with a chance;
// "%" draws its own spawn chance by level.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(builderCatacomb) {
    Trace trace("vnx_Script_builderCatacomb");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    // The cell's x comes from buildx, and its row sits 16 pixels below the builder's y for each
    // step of k.
    const double x = Real(*I(self, var::buildx));
    const double y = Real(BuiltinGet(self, builtin::y)) + 16 * Real(*I(self, var::k));
    const double level = Real(*G(var::level));
    // Choose picks one of the given values, and a 1 counts as a hit, so {0, 1, 1} passes two times
    // in three.
    auto chance = [self](std::initializer_list<SValue> values) { return Truth(R(Choose(self, values))); };
    switch (CellChar(self)) {
        case 'A': LevelCreate(self, x, y, object::objSpike_n); break;
        case 'M': LevelCreate(self, x, y, object::spikeTrap); break;
        case 'J':
            if (chance({R(0), R(1), R(1)})) LevelCreate(self, x, y, object::Torch);
            break;
        case 'Z': LevelCreate(self, x, y, object::catacombThings); break;
        case 'Y':
            if (chance({R(0), R(1), R(1)})) LevelCreate(self, x, y, object::Cobweb);
            break;
        case 'P': LevelCreate(self, x, y, object::Chain); break;
        case 'a':
            if (chance({R(0), R(1)})) LevelCreate(self, x, y, object::enmSnake);
            break;
        case 'b':
            // One bat cell in four spawns.
            if (chance({R(0), R(0), R(0), R(1)})) LevelCreate(self, x, y, object::enmBat);
            break;
        case 'c':
            if (chance({R(0), R(1)})) LevelCreate(self, x, y, object::enmJumpySkull);
            break;
        case 'd':
            if (chance({R(0), R(1)})) {
                // One draw places both skulls 8 pixels to either side of the cell, so the cell
                // gets both or neither.
                LevelCreate(self, x + 8, y, object::enmJumpySkull);
                LevelCreate(self, x - 8, y, object::enmJumpySkull);
            }
            break;
        case 'e':
            // A skeleton spawns when the draw falls below the level, so the chance grows as the
            // level rises.
            if (Random(self, 5) < level) LevelCreate(self, x, y, object::enmSkeleton);
            break;
        case 'i': LevelCreate(self, x, y, object::enmSpider); break;
        case 'j':
            if (chance({R(0), R(1)})) LevelCreate(self, x, y, object::enmSkeleton);
            break;
        case '%': {
            trace.Line(40);
            SValue* spawn = I(self, var::spawnChance);
            // The irandom draw only holds for levels other than 1, 2 and 3; those levels replace
            // it with fixed odds of one in three, one in two and three in five.
            spawn->SetReal(Irandom(self, level));
            if (level == 1) spawn->SetReal(Choose(self, {R(0), R(0), R(1)}));
            else if (level == 2) spawn->SetReal(Choose(self, {R(0), R(1)}));
            else if (level == 3) spawn->SetReal(Choose(self, {R(0), R(0), R(1), R(1), R(1)}));
            // Hard mode forces a spawn whatever was drawn.
            if (Truth(*G(var::hardMode))) spawn->SetReal(1);
            if (Real(*spawn) != 0) {
                // Levels up to 2 pick a skull two times in three and a snake otherwise, and level
                // 3 always picks a skull; above level 3 nothing is created even when spawnChance
                // is nonzero.
                if (level <= 2)
                    LevelCreate(self, x, y, int32_t(Choose(self, {R(object::enmJumpySkull), R(object::enmJumpySkull), R(object::enmSnake)})));
                else if (level == 3) LevelCreate(self, x, y, object::enmJumpySkull);
            }
            break;
        }
        default: break;
    }
    return result;
}
