// The shoemaker speaks his words above the scene while the player is near,
// without any input; the first time the player walks off, the player answers.
#include "TalkCode.h"

using namespace talk;

GAME_SCRIPT(scrRisingText);
GAME_SCRIPT(scrRisingTextJp);
GAME_SCRIPT(scrDrawBorderTextBlack);
GAME_SCRIPT(scrDrawBorderTextJp);

// Creation chooses the speech by language once, so a language switch made later does not change
// it. showText and answered start at 0, so the text is hidden and the reply has not yet been
// given.
void vnx_Object_objShoeMaker_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_objShoeMaker_Create_0");
    *I(self, var::speechText) =
        Japanese() ? S("ガンブーツは まだまだ 不安定じゃ##ダメージを 受けると おかしくなるかも#じゃから##気を付けるんじゃ ぞい")
                   : S("YOUR GUNBOOTS ARE#VERY UNSTABLE##PROPERTIES MAY#CHANGE FROM DAMAGE##WATCH OUT OK");
    I(self, var::showText)->SetReal(0);
    // An image_speed of 0.1 advances the animation one frame every ten steps.
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0.1));
    I(self, var::answered)->SetReal(0);
}

void vnx_Object_objShoeMaker_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objShoeMaker_Step_0");
    const double x = Real(BuiltinGet(self, builtin::x)), y = Real(BuiltinGet(self, builtin::y));
    // The box reaches 32 pixels to each side and from 32 pixels above the shoemaker's y down to
    // that y. The last two arguments are collision_rectangle's precise and notme flags, both off.
    const SValue near = Call(self, other, func::collision_rectangle,
                             {R(x - 32), R(y - 32), R(x + 32), R(y), R(object::objPlayer_n), R(0), R(0)});
    // collision_rectangle returns an instance only when an objPlayer_n overlaps the box, so a null
    // result from Inst means the player is away.
    const bool isNear = Inst(near) != nullptr;
    SValue* shown = I(self, var::showText);
    if (isNear) {
        // While the player stays near, the flag is written only when it is not already set.
        if (!Truth(*shown)) shown->SetReal(1);
    } else if (Real(*shown) == 1) {
        shown->SetReal(0);
        // answered stays at 1 for the rest of this instance's life, so later walk-offs only hide
        // the text.
        if (Real(*I(self, var::answered)) == 0) {
            if (Japanese()) {
                // choose picks one of the four replies with equal chance; the rising text starts
                // at the global plx, ply point.
                const SValue word = Call(self, other, func::choose, {S("うん"), S("はーい"), S("わかった！"), S("はい")});
                Run(vnx_Script_scrRisingTextJp, self, other, {*G(var::plx), *G(var::ply), word});
            } else {
                const SValue word = Call(self, other, func::choose, {S("OK!"), S("K"), S("YEP"), S("SURE")});
                Run(vnx_Script_scrRisingText, self, other, {*G(var::plx), *G(var::ply), word});
            }
            I(self, var::answered)->SetReal(1);
        }
    }
    // The sprite is mirrored whenever plx is right of the shoemaker. For example, x = 100 with plx
    // = 120 gives -1, while plx = 100 gives 1.
    BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, R(Greater(Real(*G(var::plx)), x) ? -1 : 1));
}

void vnx_Object_objShoeMaker_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_objShoeMaker_Draw_0");
    Call(self, other, func::draw_self);
    // draw_self runs every frame; the speech is drawn only while showText is set.
    if (!Truth(*I(self, var::showText))) return;
    Call(self, other, func::draw_set_halign, {R(0)});
    // Alignment 0 horizontally and 2 vertically is GameMaker's left and bottom, so the text's
    // bottom line sits at y - 32.
    Call(self, other, func::draw_set_valign, {R(2)});
    // The text is placed 10 pixels in from view 0's left edge rather than at the shoemaker's x, so
    // it stays fixed on screen horizontally.
    const double vx = Real(Run(vnx_Script___view_get, self, other, {R(0), R(0)}));
    const double y = Real(BuiltinGet(self, builtin::y));
    Run(Japanese() ? vnx_Script_scrDrawBorderTextJp : vnx_Script_scrDrawBorderTextBlack, self, other,
        {R(vx + 10), R(y - 32), *I(self, var::speechText)});
}
