// Sends the game back to the surface. The weighted pick is made with a draw
// value of 0, so the room is always the menu room.
#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(BackToSurface) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_BackToSurface");
    result.SetReal(0);
    static constexpr int32_t kRooms[5] = {room::rmMenu, room::rmGroundRuin, room::rmGroundGrave, room::rmGroundMeteor,
                                          room::rmGroundDouble};
    static constexpr double kWeights[5] = {4, 4, 3, 3, 1};
    SValue* roomDest = I(self, var::roomDest);
    roomDest->SetReal(room::rmMenu);
    SValue* weights = I(self, var::r);
    weights->SetUndefined();
    for (int32_t i = 0; i < 5; ++i) SetAt(weights, i, R(kWeights[i]));
    SValue* draw = I(self, var::rRand);
    draw->SetReal(0);
    double sum = 0;
    for (int32_t i = 0; i < 5; ++i) {
        sum += Real(At(weights, i));
        if (Real(*draw) < sum) {
            roomDest->SetReal(kRooms[i]);
            break;
        }
    }
    Call(self, other, func::room_goto, {*roomDest});
    return result;
}
