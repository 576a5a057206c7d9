// Draws the talk marker 20 pixels above the speaker's place, unless it speaks.
#include <cmath>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrCheckThisDraw) {
    (void)argc, (void)argv;
    Trace trace("vnx_Script_scrCheckThisDraw");
    result.SetReal(0);
    if (Truth(*I(self, var::speaking))) return result;
    Call(self, other, func::draw_sprite,
         {R(sprite::sprCheckThis), R(std::floor(Real(*I(self, var::checkThis)))), *I(self, var::xx),
          R(Real(*I(self, var::yy)) - 20)});
    return result;
}
