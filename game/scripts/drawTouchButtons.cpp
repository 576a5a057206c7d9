// The phone's touch buttons on the button surface, pressed (frame 1) while
// their merged flag is set, so a key or pad button shows its button too.
#include "PlayerCode.h"

using namespace gc;
using namespace game;

// The three buttons at the controller's positions; the frame is the flag cut
// to a whole number on tablets, 1 or 0 on the phone.
void Player_DrawTouchButtons(CInstance* self, CInstance* other, double leftx, double rightx, double upx, bool wholeFlag) {
    const double y = V(self, var::buttonsy);
    auto frame = [&](int32_t flag) {
        if (wholeFlag) return std::trunc(GV(flag));
        return GT(flag) ? 1.0 : 0.0;
    };
    Call(self, other, func::draw_sprite, {*I(self, var::spriteLeft), R(frame(var::dLeft)), R(leftx), R(y)});
    Call(self, other, func::draw_sprite, {*I(self, var::spriteRight), R(frame(var::dRight)), R(rightx), R(y)});
    Call(self, other, func::draw_sprite, {*I(self, var::spriteJump), R(frame(var::dUpHeld)), R(upx), R(y)});
    Call(self, other, func::draw_set_halign, {R(1)});
    Call(self, other, func::draw_set_valign, {R(0)});
}

GAME_SCRIPT(drawTouchButtons) {
    Trace trace("vnx_Script_drawTouchButtons");
    (void)argc, (void)argv;
    result.SetReal(0);
    if (!GT(var::touchButtonShow)) return result;
    Run(vnx_Script_surfaceSet, self, other, {*G(var::surfaceButton)});
    Set(self, var::buttonsy, Real(Run(vnx_Script___view_get, self, other, {R(3), R(0)})) - 24 + GV(var::g_buttonYAdjustment));
    Player_DrawTouchButtons(self, other, 0, V(self, var::leftEnd), 114, false);
    Run(vnx_Script_surfaceReset, self, other);
    return result;
}
