// A rising text in Japanese: its parent's life, drawn with the Japanese outline.
#include "FxCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrDrawBorderTextJp);
double RisingTextX(CInstance* self, CInstance* other);

void vnx_Object_fxRisingTextJp_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxRisingTextJp_Draw_0");
    const double x = RisingTextX(self, other);
    Call(self, other, func::draw_set_halign, {R(1)});
    if (Truth(*I(self, var::drawing)))
        Run(vnx_Script_scrDrawBorderTextJp, self, other, {R(x), R(Y(self)), *I(self, var::text)});
    Call(self, other, func::draw_set_halign, {R(0)});
}
