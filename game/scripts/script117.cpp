// An unused variant of the resting-pose choice: in the menu room it fills
// napSprite as a table of the first four poses (sprite, image speed, x, y,
// facing per row) and draws a row number, without writing the pose itself.
#include "Function/Function_Math.h"
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(script117) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_script117");
    result.SetReal(0);
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMenu))) return result;
    const double rows[4][5] = {{sprite::sprPlayerNap, 0.015, 112, 506, 1},
                               {sprite::sprPlayerLegswing, 0.15, 112, 512, 1},
                               {sprite::sprPlayerLookingDown, 0, 290, 496, 1},
                               {sprite::sprPlayerGroundsit, 0, 80, 512, 1}};
    SValue* table = I(self, var::napSprite);
    SValue* i = I(self, var::i);
    for (int32_t row = 0; row < 4; ++row) {
        i->SetReal(row);
        for (int32_t column = 0; column < 5; ++column) SetAt(table, row * ARRAY_ROW_STRIDE + column, R(rows[row][column]));
    }
    I(self, var::napRand)->SetReal(double(irandom_native(3)));
    return result;
}
