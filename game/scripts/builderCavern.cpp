// Cavern letters: decorations for every cell, then, when the cell passes its
// enemy draw (more often on later levels and in hard mode), the enemies.
#include "LevelBuild.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(builderCavern) {
    Trace trace("vnx_Script_builderCavern");
    (void)other, (void)argc, (void)argv;
    result.SetReal(0);
    const double x = Real(*I(self, var::buildx));
    const double y = Real(BuiltinGet(self, builtin::y)) + 16 * Real(*I(self, var::k));
    // Decorations are placed before the enemy draw, so torches and scattered pieces appear whether
    // or not the cell passes it.
    const char first = CellChar(self);
    if (first == 'I' || first == 'J') LevelCreate(self, x, y, object::Torch);
    else if (first == '^') {
        // Scattered16 appears in four cells out of five.
        if (Truth(R(Choose(self, {R(0), R(1), R(1), R(1), R(1)})))) LevelCreate(self, x, y, object::Scattered16);
    }

    trace.Line(12);
    const double level = Real(*G(var::level));
    // The range of the draw grows by one per level while the bar is the level itself, so more
    // cells pass on later levels.
    bool enemies = Random(self, level + 2) <= level;
    // In hard mode a cell that failed gets a second draw, which passes when Random(self, 5)
    // returns more than 1.
    if (!enemies && Truth(*G(var::hardMode))) enemies = Random(self, 5) > 1;
    if (!enemies) return result;

    trace.Line(17);
    switch (CellChar(self)) {
        case 'a': LevelCreate(self, x, y, object::enmSnake); break;
        case 'b': LevelCreate(self, x, y, object::enmBat); break;
        case 'c':
            // Crawlers need level 2 or higher and then spawn only half the time.
            if (level >= 2 && Truth(R(Choose(self, {R(0), R(1)})))) LevelCreate(self, x, y, object::enmCrawler);
            break;
        case 'd': LevelCreate(self, x, y, object::enmFrog); break;
        case 'e': LevelCreate(self, x, y, object::enmSnail); break;
        case 't': LevelCreate(self, x, y, object::enmGroundTurtle); break;
        case '%':
            // A '%' cell that passes picks one of four enemies with equal odds.
            LevelCreate(self, x, y,
                   int32_t(Choose(self, {R(object::enmFrog), R(object::enmSnake), R(object::enmCrawler), R(object::enmGroundTurtle)})));
            break;
        default: break;
    }
    return result;
}
