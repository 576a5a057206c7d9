// The player's whole Draw: the gem-high afterimages, the sprite (skipped on
// blink frames, flashing red and shaking on the last hit point), the laser
// sight, the jetpack flame, the oxygen bubble and the running combo count.
#include <cmath>

#include "GameCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawComboNumber);

namespace {

constexpr double kWhite = 0xFFFFFF;
constexpr double kRed = 255;

void DrawSpriteExt(CInstance* self, const SValue& sprite, const SValue& frame, double x, double y, const SValue& xscale,
                   const SValue& yscale, const SValue& alpha) {
    // Every sprite goes through draw_sprite_ext with no rotation and a white blend, so only
    // position, scale, frame and alpha vary.
    Call(self, nullptr, func::draw_sprite_ext, {sprite, frame, R(x), R(y), xscale, yscale, R(0), R(kWhite), alpha});
}

void Afterimages(CInstance* self) {
    const double number = Real(*I(self, var::afterImageNumber));
    const double start = Real(*G(var::gemStreakTimerStart));
    // The count shrinks with the streak timer: number 6 with the timer at 90 of a start of 180
    // gives 3. A start of 0 gives the full number, and the cap stops a timer above its start from
    // raising it.
    double amount = start != 0 ? number * Real(*G(var::gemStreakTimer)) / start : number;
    if (amount > number) amount = number;
    I(self, var::afterImageAmount)->SetReal(amount);
    SValue* drawAmount = I(self, var::afterImageDrawAmount);
    *drawAmount = Call(self, nullptr, func::round, {R(amount)});
    SValue* i = I(self, var::i);
    *i = *drawAmount;
    SValue* table = I(self, var::afterImage);
    const SValue yscale = BuiltinGet(self, builtin::image_yscale);
    // Counts from the rounded amount down to 0 inclusive, so an amount of 3 draws four images,
    // from rows 3, 2, 1 and 0.
    while (Real(*i) >= 0) {
        *I(self, var::aiba) = Call(self, nullptr, func::irandom_range, {R(-1), R(1)});
        *I(self, var::aibay) = Call(self, nullptr, func::irandom_range, {R(-2), R(1)});
        SValue* shader = I(self, var::aiShader);
        shader->SetReal(shader::shaderAfterImage1);
        SValue* uniform = I(self, var::vy4shader);
        *uniform = Call(self, nullptr, func::shader_get_uniform, {*shader, SValue::String("vy")});
        Call(self, nullptr, func::shader_set, {*shader});
        const SValue top = Run(vnx_Script___view_get, self, nullptr, {R(1), R(0)});
        Call(self, nullptr, func::shader_set_uniform_f, {*uniform, top});
        // Records sit 32000 slots apart. A record holds sprite, frame, x scale, x and y in slots 0
        // to 4, while the y scale is the player's own.
        const int32_t row = i->ToInt32() * 32000;
        DrawSpriteExt(self, At(table, row + 0), At(table, row + 1), Real(At(table, row + 3)) + Real(*I(self, var::aiba)),
                      Real(At(table, row + 4)) + Real(*I(self, var::aibay)), At(table, row + 2), yscale, R(1));
        Call(self, nullptr, func::shader_reset);
        i->SetReal(Real(*i) - 1);
    }
}

void Body(CInstance* self) {
    const SValue sprite = BuiltinGet(self, builtin::sprite_index);
    const SValue frame = BuiltinGet(self, builtin::image_index);
    const SValue xscale = BuiltinGet(self, builtin::image_xscale);
    const SValue yscale = BuiltinGet(self, builtin::image_yscale);
    const SValue alpha = BuiltinGet(self, builtin::image_alpha);
    const double x = Real(BuiltinGet(self, builtin::x));
    const double y = Real(BuiltinGet(self, builtin::y));
    if (!Equal(*G(var::playerHp), R(1))) {
        DrawSpriteExt(self, sprite, frame, x, y, xscale, yscale, alpha);
        return;
    }
    // On the last hit point flickerTime rises with each draw. With flickerAt 20 and flickerDur 5,
    // draws 20 to 25 are red and shaken, and draw 25 resets it so the next draw counts 1.
    SValue* time = I(self, var::flickerTime);
    time->SetReal(Real(*time) + 1);
    const double at = Real(*I(self, var::flickerAt));
    if (Real(*time) < at) {
        DrawSpriteExt(self, sprite, frame, x, y, xscale, yscale, alpha);
        return;
    }
    Call(self, nullptr, func::shader_set, {R(shader::shaderPlayerRed)});
    if (Real(*time) >= at + Real(*I(self, var::flickerDur))) time->SetReal(0);
    // Two copies with separate random offsets, -2 to 2 across and -1 to 1 down, make the shake.
    for (int copy = 0; copy < 2; ++copy) {
        const double dx = Real(Call(self, nullptr, func::irandom_range, {R(-2), R(2)}));
        const double dy = Real(Call(self, nullptr, func::irandom_range, {R(-1), R(1)}));
        DrawSpriteExt(self, sprite, frame, x + dx, y + dy, xscale, yscale, alpha);
    }
    Call(self, nullptr, func::shader_reset);
}

void LaserSight(CInstance* self) {
    const SValue x = BuiltinGet(self, builtin::x);
    const SValue y = BuiltinGet(self, builtin::y);
    SValue* dx = I(self, var::d2wx);
    SValue* dy = I(self, var::d2wy);
    SValue* direction = I(self, var::ll);
    // The end offset restarts at the player on every draw, so the first collision test is a
    // zero-length segment.
    dx->SetReal(0);
    dy->SetReal(0);
    const double aim = Real(*I(self, var::aimAngle));
    direction->SetReal(270 + aim);
    const double bottom = Real(Run(vnx_Script___view_get, self, nullptr, {R(1), R(0)})) +
                          Real(Run(vnx_Script___view_get, self, nullptr, {R(3), R(0)}));
    const double speed = Real(*I(self, var::xsp));
    // Only a line that heads down reaches the bottom of the view; aimed
    // sideways or up it would step forever, so it is not stepped at all.
    if (std::fabs(aim) < 90) {
        // Each pass tests the segment from the player to the current end against walls, then
        // enemies, before stepping 8 pixels further along direction (270 is straight down). The x
        // step uses the direction less xsp.
        for (;;) {
            const SValue endX = R(Real(x) + Real(*dx));
            const SValue endY = R(Real(y) + Real(*dy));
            if (Real(Call(self, nullptr, func::collision_line, {x, y, endX, endY, R(object::parentWall), R(0), R(0)})) >= 0) break;
            if (Real(Call(self, nullptr, func::collision_line, {x, y, endX, endY, R(object::subparentEnemy), R(0), R(0)})) >= 0)
                break;
            dy->SetReal(Real(*dy) + Real(Call(self, nullptr, func::lengthdir_y, {R(8), *direction})));
            dx->SetReal(Real(*dx) + Real(Call(self, nullptr, func::lengthdir_x, {R(8), R(Real(*direction) - speed)})));
            // The bottom test comes after the step, so the end may lie up to 8 pixels beyond
            // bottom.
            if (Real(y) + Real(*dy) > bottom) break;
        }
    }
    // The line is drawn even when it was not stepped: with no step it runs 8 pixels, from y + 8 up
    // to the player's y.
    Call(self, nullptr, func::draw_line_colour,
         {x, R(Real(y) + 8), R(Real(x) + Real(*dx)), R(Real(y) + Real(*dy)), R(kRed), R(kRed)});
}

void JetFlame(CInstance* self) {
    const double fuel = Real(*I(self, var::jetFrame));
    const double capacity = Real(*I(self, var::jetMax));
    SValue* jet = I(self, var::jetSprite);
    // A flame drawn before any band chose one is the large one.
    if (jet->Kind() == VALUE_UNSET || jet->Kind() == VALUE_UNDEFINED) jet->SetReal(sprite::sprJetL);
    // With jetMax 30, fuel 0 to 9 shows the large flame, 10 to 19 the medium and 20 to 29 the
    // small. Fuel of 30 or more keeps the sprite of the last band.
    const double band = std::floor(fuel / (capacity / 3));
    if (band == 0) jet->SetReal(sprite::sprJetL);
    else if (band == 1) jet->SetReal(sprite::sprJetM);
    else if (band == 2) jet->SetReal(sprite::sprJetS);
    Call(self, nullptr, func::draw_sprite,
         {*jet, R(fuel), BuiltinGet(self, builtin::x), R(Real(BuiltinGet(self, builtin::y)) + 16)});
}

void OxygenBubble(CInstance* self) {
    const double oxygen = Real(*G(var::oxygen));
    SValue* frame = I(self, var::oxyCircii);
    // The frame runs from 0 at full oxygen to 15 at none, so oxygen 40 gives 9. Above 100 it is
    // held at 0.
    frame->SetReal(15 - 15 * oxygen / 100);
    if (oxygen > 100) frame->SetReal(0);
    // White is set before the empty-tank return, so later drawing uses white even when no bubble
    // is drawn.
    Call(self, nullptr, func::draw_set_colour, {R(kWhite)});
    if (oxygen <= 0) return;
    SValue* bubble = I(self, var::oxySpr);
    SValue* stun = I(self, var::oxyGetStun);
    if (Truth(*stun)) {
        bubble->SetReal(sprite::sprAirBubble16White);
        stun->SetReal(Real(*stun) - 1);
        // The frame is recomputed from oxygen on every draw, so this step of one toward 0 lasts
        // for the current draw only.
        if (Real(*frame) > 0) frame->SetReal(Real(*frame) - 1);
    } else {
        bubble->SetReal(sprite::sprAirBubble16);
    }
    Call(self, nullptr, func::draw_sprite,
         {*bubble, *frame, BuiltinGet(self, builtin::x), R(Real(BuiltinGet(self, builtin::y)) - 4)});
}

}  // namespace

GAME_SCRIPT(playerDraw) {
    (void)other, (void)argc, (void)argv;
    Trace trace("vnx_Script_playerDraw");
    result.SetReal(0);
    // goalStop or noDraw skips everything, including the alignment below.
    if (Truth(*I(self, var::goalStop)) || Truth(*I(self, var::noDraw))) return result;
    // The centred horizontal alignment stays set for any text drawn after this script.
    Call(self, nullptr, func::draw_set_halign, {R(1)});
    if (Real(*G(var::gemStreak)) >= Real(*G(var::gemStreakThreshold)) && !Truth(*G(var::death))) {
        trace.Line(4);
        Afterimages(self);
    }
    // dFlash hides only the body; the afterimages, sight, flame, bubble and combo still draw.
    if (!Truth(*I(self, var::dFlash))) {
        trace.Line(6);
        Body(self);
    }
    if (Truth(*G(var::pugLasersight))) {
        trace.Line(8);
        LaserSight(self);
    }
    if (Truth(*I(self, var::jetpacking))) JetFlame(self);
    if (Truth(*G(var::gInWater))) OxygenBubble(self);
    // The combo count shows from 5 upward, drawn 11 pixels above the player.
    if (Real(*G(var::comboCount)) >= 5) {
        trace.Line(14);
        Run(vnx_Script_drawComboNumber, self, nullptr,
            {BuiltinGet(self, builtin::x), R(Real(BuiltinGet(self, builtin::y)) - 11), *G(var::comboCount)});
    }
    return result;
}
