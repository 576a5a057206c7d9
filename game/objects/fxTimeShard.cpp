// A shard thrown off as the time stop begins or ends: a debris piece with an
// exact position, frozen (its lifetime held) in the time stop, slowed by a
// tenth each step until it stands, capped in number and removed out of view.
#include "DebrisCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(drawFx);
GAME_SCRIPT(outOfView);

namespace {
// ugravhard and chkrange are read from this constant by name below; the rest goes to the shared
// helpers.
constexpr DebrisKind kKind = {0.1, 40, 30, 8, false};
}

void vnx_Object_fxTimeShard_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxTimeShard_Create_0");
    // Whole-number sideways speed from -2 to 2.
    SetVar(self, var::xsp, IRandomRange(self, -2, 2));
    // The weighted pick makes -1 the most likely at 3 in 7, then -2 at 2 in 7, with 0 and -3 at 1
    // in 7 each.
    SetVar(self, var::ysp, Choose(self, {R(0), R(-1), R(-1), R(-1), R(-2), R(-2), R(-3)}));
    SetVar(self, var::xx, X(self));
    SetVar(self, var::yy, Y(self));
    SetVar(self, var::shardLimit, 20);
    // On low-spec settings only 3 shards may exist at once, instead of 20.
    if (Truth(*G(var::lowSpec))) SetVar(self, var::shardLimit, 3);
    SetVar(self, var::ugrav, 0.08);
    SetVar(self, var::ugravhard, kKind.ugravhard);
    // imgSp keeps the normal animation speed so that Step can restore it after a time stop sets
    // image_speed to 0.
    SetVar(self, var::imgSp, DebrisAnimationSpeed(self));
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgSp));
    SetBuiltin(self, builtin::image_index, Random(self, 7));
    // The floor makes the random 90–160 value a whole number of steps.
    DebrisAlarmsAndBlink(self, kKind, std::floor(RandomRange(self, 90, 160)));
}

void vnx_Object_fxTimeShard_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxTimeShard_Alarm_0");
    Destroy(self);
}
void vnx_Object_fxTimeShard_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxTimeShard_Alarm_1");
    SetVar(self, var::dissapearing, 1);
}
void vnx_Object_fxTimeShard_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_fxTimeShard_Alarm_2");
    SetVar(self, var::noTouch, 0);
}

void vnx_Object_fxTimeShard_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxTimeShard_Step_0");
    if (Truth(*G(var::pTimeStop))) {
        // Held still: the alarm pass has just taken a step off alarms 0 and 1,
        // which are given it back; the kick's re-arm runs on.
        if (!Equal(BuiltinGet(self, builtin::image_speed), R(0))) SetBuiltin(self, builtin::image_speed, 0);
        // Only alarms still running, that is above 0, are pushed back. An alarm sitting at 0 or -1
        // is left alone so it isn't restarted.
        for (int i = 0; i <= 1; ++i) {
            SetVar(self, var::i, i);
            if (Alarm(self, i) > 0) SetAlarm(self, i, Alarm(self, i) + 1);
        }
    } else {
        // Only gravity and the animation stop in a time stop. The lines after this branch still
        // move the shard by xsp/ysp and slow it.
        DebrisGravity(self);
        if (!Equal(BuiltinGet(self, builtin::image_speed), *I(self, var::imgSp)))
            BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgSp));
    }
    // The bounce is checked at the position before this step's move is added.
    DebrisBounce(self, Var(self, var::xx), Var(self, var::yy), false);
    SetVar(self, var::xx, Var(self, var::xx) + Var(self, var::xsp));
    SetVar(self, var::yy, Var(self, var::yy) + Var(self, var::ysp));
    // Each axis keeps 90% of its speed and snaps to 0 below 0.05. For example, an xsp of 2 reaches
    // zero after 36 steps, since 2·0.9^36 ≈ 0.045.
    for (int32_t axis : {var::xsp, var::ysp}) {
        const double v = Var(self, axis) * 0.9;
        SetVar(self, axis, Less(std::fabs(v), 0.05) ? 0 : v);
    }
    // chkrange is refreshed from kKind every step, ahead of the solid check.
    SetVar(self, var::chkrange, kKind.chkrange);
    double xx = Var(self, var::xx), yy = Var(self, var::yy);
    // If the new exact position is inside a solid, DebrisUnstick moves xx and yy out through its
    // reference arguments, and the results are written back.
    if (Solid(self, xx, yy)) {
        DebrisUnstick(self, xx, yy);
        SetVar(self, var::xx, xx);
        SetVar(self, var::yy, yy);
    }
    DebrisBlink(self);
    // The count includes this shard. A shard removes itself only when the total exceeds
    // shardLimit, so up to the limit may coexist.
    if (Real(Call(self, other, func::instance_number, {R(object::fxTimeShard)})) > Var(self, var::shardLimit)) Destroy(self);
    Run(vnx_Script_outOfView, self, other, {R(0), R(320)});
    // Rounding comes last, so the drawn x and y reflect every adjustment made this step.
    SetX(self, Round(self, Var(self, var::xx)));
    SetY(self, Round(self, Var(self, var::yy)));
}

void vnx_Object_fxTimeShard_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // While noTouch is set, further touches are ignored, so one contact cannot kick the shard
    // every frame.
    if (Truth(*I(self, var::noTouch))) return;
    // The kick follows the toucher's direction; for example, an other xsp of -3 gives an xsp
    // between -2 and 0.
    SetVar(self, var::xsp, Sign(Var(other, var::xsp)) * Random(self, 2));
    SetVar(self, var::ysp, Sign(Var(other, var::ysp)) * Random(self, 2));
    SetVar(self, var::noTouch, 1);
    // noTouch is cleared by alarm 2 after 5 steps.
    SetAlarm(self, 2, 5);
}

void vnx_Object_fxTimeShard_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_fxTimeShard_Draw_0");
    // While dflash is true, the shard draws nothing that frame.
    if (!Truth(*I(self, var::dflash))) Run(vnx_Script_drawFx, self, other);
}
