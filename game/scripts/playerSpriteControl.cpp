// The player's sprite, frame and animation speed from its state: dead,
// napping, on the ground, or in the air (spin with the wall-kick pose,
// celebration, shooting, or the air frame that follows the vertical speed).
#include "PlayerCode.h"

using namespace gc;
using namespace game;

namespace {

void Show(CInstance* self, const SValue& sprite) { BuiltinSet(self, builtin::sprite_index, ARRAY_INDEX_NONE, sprite); }
bool Showing(CInstance* self, const SValue& sprite) { return Equal(BuiltinGet(self, builtin::sprite_index), sprite); }

// Frame of the air sprite by floor(abs(ysp)): rising 1, 1, 0 ...; falling 2, 3, 4 ...
double AirFrame(double ysp) {
    const double s = std::floor(std::fabs(ysp));
    if (ysp < 0) return s <= 1 ? 1 : 0;
    return s == 0 ? 2 : (s == 1 ? 3 : 4);
}

// Some resting poses sit lower than the standing body (the sitting and
// leg-swinging spots lie 8 pixels into the ground): the player who wakes there
// rises until the body is clear of the ground, else every step would meet the
// floor as a wall and the player could never walk off.
void StandUp(CInstance* self) {
    constexpr int kMostRisen = 16;
    const double x = V(self, var::xx);
    double y = V(self, var::yy);
    for (int i = 0; i < kMostRisen && Meets(self, x, y, object::parentWall); ++i) y -= 1;
    if (Meets(self, x, y, object::parentWall)) return;  // buried deeper: left as it is
    Set(self, var::yy, y);
    BSet(self, builtin::y, Round(y));
}

}  // namespace

GAME_SCRIPT(playerSpriteControl) {
    Trace trace("vnx_Script_playerSpriteControl");
    (void)argc, (void)argv;
    result.SetReal(0);
    if (GT(var::death)) {
        Show(self, R(sprite::sprPlDead));
        BSet(self, builtin::image_speed, 0);
        BSet(self, builtin::image_index, 0);
        if (std::fabs(V(self, var::xsp)) < 0.5) {
            Set(self, var::xsp, 0);
            if (T(self, var::grounded) && !T(self, var::deathani)) BSet(self, builtin::image_index, 1);
        }
        return result;
    }
    if (T(self, var::napping)) {
        Show(self, *I(self, var::napSprite));
        BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::napImgSp));
        BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, *I(self, var::napXscale));
        *I(self, var::xx) = *I(self, var::napx);
        *I(self, var::yy) = *I(self, var::napy);
        if (GT(var::anyInput) && !GT(var::noControl)) {
            Set(self, var::napping, 0);
            StandUp(self);
            if (T(self, var::grounded)) {
                Run(vnx_Script_soundLand, self, other);
                const SValue fx = Create(self, V(self, var::xx), V(self, var::yy), object::objJumpSmallerFx);
                *I(self, var::myLandFx) = fx;
                SetOn(fx, var::emitTo, R(0));
            }
        }
        return result;
    }
    if (T(self, var::grounded)) {
        if (V(self, var::xsp) == 0) {
            if (T(self, var::onEdge)) {
                Show(self, R(sprite::sprPlayerBalancing));
                BSet(self, builtin::image_speed, 0.25);
            } else {
                Show(self, *I(self, var::spriteIdle));
                BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgspstand));
            }
        } else {
            if (!Showing(self, *I(self, var::spriteRun))) BSet(self, builtin::image_index, 0);
            BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgsprun));
            Show(self, *I(self, var::spriteRun));
        }
        return result;
    }
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    if (Real(*G(var::spinJumping)) != 0) {
        Show(self, *I(self, var::spriteSpin));
        BSet(self, builtin::image_speed, V(self, var::imgspspin) * GV(var::spinJumping));
        const double reach = V(self, var::wallKickLength);
        double facing = 0;
        if (GT(var::dLeft) && Meets(self, x + reach, y, object::subparentSolidWall)) facing = -1;
        else if (GT(var::dRight) && Meets(self, x - reach, y, object::subparentSolidWall)) facing = 1;
        if (facing != 0) {
            Show(self, R(sprite::sprPlayerWall));
            BSet(self, builtin::image_index, 0);
            BSet(self, builtin::image_xscale, facing);
        }
    } else if (Real(*G(var::yayJumping)) != 0) {
        if (!Showing(self, *I(self, var::spriteYay))) {
            Show(self, *I(self, var::spriteYay));
            BSet(self, builtin::image_index, 0);
        }
        const double last = B(self, builtin::image_number) - 1;
        if (B(self, builtin::image_index) < last) {
            BSet(self, builtin::image_speed, 0.5 * GV(var::yayJumping));
        } else {
            BSet(self, builtin::image_index, last);
            BSet(self, builtin::image_speed, 0);
        }
    } else if (T(self, var::airborneShot)) {
        Show(self, *I(self, var::spriteShoot));
        BSet(self, builtin::image_speed, B(self, builtin::image_index) <= 3 ? V(self, var::imgspshoot) : 0);
    } else {
        Show(self, *I(self, var::spriteAir));
        BSet(self, builtin::image_speed, 0);
        BSet(self, builtin::image_index, AirFrame(V(self, var::ysp)));
    }
    return result;
}
