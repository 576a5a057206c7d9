// The spider: it hangs on a thread under a ceiling, bobbing like a weight on
// a spring, until the player passes below it on screen or its anchor goes;
// then it drops and walks about, stopping and starting at random.
#include "../scripts/EnemyCode.h"

using namespace gc;
using namespace game;

namespace {

bool LineMeets(CInstance* self, double x1, double y1, double x2, double y2, int32_t object) {
    return Real(Call(self, self, func::collision_line, {R(x1), R(y1), R(x2), R(y2), R(object), R(0), R(0)})) >= 100000;
}

}  // namespace

void vnx_Object_enmSpider_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSpider_Create_0");
    event_inherited_native(self, other);
    Set(self, var::normalSpr, B(self, builtin::sprite_index));
    Set(self, var::stunSpr, sprite::sprSpiderHangDmg);
    Set(self, var::deadSpr, sprite::sprEyefishDead);
    const double ystart = B(self, builtin::ystart);
    Set(self, var::weby, ystart - 8);
    Set(self, var::webLength, IRandomRange(self, 32, 64));
    Set(self, var::maxsp, 1);
    Set(self, var::boingAccl, 0.1);
    const double x = X(self), y = Y(self);
    bool hanging = false;
    if (LineMeets(self, x, y, x, y - 16, object::parentWall)) {
        hanging = true;
    } else if (LineMeets(self, x, y, x, y - 24, object::parentThinwall)) {
        hanging = true;
        Set(self, var::weby, ystart - 20);
    }
    if (hanging) {
        if (LineMeets(self, x, y, x, y + 16, object::sParentSolid)) {
            hanging = false;  // a floor right below: no room for a thread
        } else {
            // Ends by the time the thread's stretch is under 16 pixels, which
            // was just found free.
            while (LineMeets(self, x, y, x, y + V(self, var::webLength) + 8, object::sParentSolid))
                Set(self, var::webLength, V(self, var::webLength) - 2);
        }
    }
    Set(self, var::hanging, hanging ? 1 : 0);
    BSet(self, builtin::mask_index, hanging ? sprite::sprSpiderHang : sprite::sprSpiderIdle);
    Set(self, var::landed, 0);
    Set(self, var::walking, -1);
    Set(self, var::walksp, 0.5);
    Set(self, var::walkdir, 1);
    Set(self, var::grounded, 0);
    Set(self, var::ehp, 15);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::randomCycle, IRandomRange(self, 60, 180));
    SetAlarm(self, 1, V(self, var::randomCycle));
    Set(self, var::xx, x);
    Set(self, var::yy, y);
    Set(self, var::money, 1);
    Set(self, var::imgSp, 0.25);
    BSet(self, builtin::image_speed, 0.25);
}

void vnx_Object_enmSpider_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSpider_Alarm_0");
    HitStunOver(self);
}

// Walk or stand for another random while; it runs in every state.
void vnx_Object_enmSpider_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmSpider_Alarm_1");
    Set(self, var::walking, Toggled(*I(self, var::walking)));
    Set(self, var::randomCycle, IRandomRange(self, 60, 180));
    SetAlarm(self, 1, V(self, var::randomCycle));
}

namespace {

// On its thread: the drop triggers, the spring about the rest point, the
// rest point creeping up out of a wall, the speed limit.
void Hang(CInstance* self, CInstance* other) {
    Set(self, var::normalSpr, sprite::sprSpiderHang);
    const double x = X(self), y = Y(self);
    if (LineMeets(self, x, y, x, y + 160, object::objPlayer_n) &&
        Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)})))
        Set(self, var::hanging, 0);
    const double rest = V(self, var::weby) + V(self, var::webLength);
    Set(self, var::ysp, V(self, var::ysp) + (Less(y, rest) ? 1 : -1) * V(self, var::boingAccl));
    if (Meets(self, x, y, object::parentWall) && Greater(rest, B(self, builtin::ystart) + 16))
        Set(self, var::webLength, V(self, var::webLength) - 2);
    if (!Meets(self, x, V(self, var::weby), object::sParentSolid)) Set(self, var::hanging, 0);
    const double ysp = V(self, var::ysp), maxsp = V(self, var::maxsp);
    if (Greater(std::fabs(ysp), maxsp)) Set(self, var::ysp, Sign(ysp) * maxsp);
}

// A contact reported moving down while not inside a thin platform is a landing.
void LandOn(CInstance* self, CInstance* other, int32_t target) {
    Run(vnx_Script_scrCheckCollisionWith, self, other, {R(target)});
    if (Same(V(self, var::ycollision), 1) && !Meets(self, V(self, var::xx), V(self, var::yy), object::parentThinwall)) {
        Set(self, var::grounded, 1);
        Set(self, var::ysp, 0);
    }
}

void Turn(CInstance* self) {
    Set(self, var::walkdir, -V(self, var::walkdir));
    Set(self, var::xsp, V(self, var::walksp) * V(self, var::walkdir));
}

// Off its thread: falling, standing or walking, turning at walls and ledges.
void Roam(CInstance* self, CInstance* other) {
    if (!Same(B(self, builtin::mask_index), sprite::sprSpiderIdle)) BSet(self, builtin::mask_index, sprite::sprSpiderIdle);
    if (!Same(V(self, var::stunSpr), sprite::sprSpiderLandDmg)) Set(self, var::stunSpr, sprite::sprSpiderLandDmg);
    if (!T(self, var::grounded)) Set(self, var::walking, -1);
    if (T(self, var::grounded)) {
        Set(self, var::normalSpr, T(self, var::walking) ? sprite::sprSpiderWalk : sprite::sprSpiderIdle);
        if (!T(self, var::landed)) Set(self, var::landed, 1);
    } else {
        Set(self, var::normalSpr, sprite::sprSpiderHang);
    }
    Set(self, var::ysp, V(self, var::ysp) + GV(var::grav));
    Set(self, var::xsp, T(self, var::walking) ? V(self, var::walksp) * V(self, var::walkdir) : 0);
    if (!Meets(self, X(self), Y(self) + 1, object::sParentSolid)) Set(self, var::grounded, 0);
    LandOn(self, other, object::parentThinwall);
    LandOn(self, other, object::parentWall);
    if (!Same(V(self, var::xcollision), 0)) {
        Turn(self);
    } else if (T(self, var::grounded) &&
               Real(Call(self, other, func::collision_point,
                         {R(V(self, var::xx) + Sign(V(self, var::xsp)) * 4), R(V(self, var::yy) + 9), R(object::sParentSolid),
                          R(0), R(0)})) < 100000) {
        Turn(self);
    }
}

}  // namespace

void vnx_Object_enmSpider_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSpider_Step_0");
    if (!TimeStopFreeze(self, other)) {
        // The sprite is chosen before the state's logic: a change shows a step later.
        HitFlash(self, 0);
        StunSprite(self);
        if (T(self, var::hanging)) Hang(self, other);
        else Roam(self, other);
        Set(self, var::xx, V(self, var::xx) + V(self, var::xsp));
        Set(self, var::yy, V(self, var::yy) + V(self, var::ysp));
        RoundPosition(self);
        Run(vnx_Script_xscaleXsp, self, other);
    }
    if (EnemyDiesNow(self)) {
        EnemyDeath(self, other, *I(self, var::deadSpr), -1);
        return;
    }
    // The thread is never drawn longer than 160 pixels: its top follows a fall.
    if (Greater(Y(self) - V(self, var::weby), 160)) Set(self, var::weby, Y(self) - 160);
}

void vnx_Object_enmSpider_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSpider_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Two spiders that overlap come apart: of two standing, the first to run
// this starts walking; of two walking at one x, the higher id stops.
void vnx_Object_enmSpider_Collision_b12e816f_970a_470e_a41e_673afa62ebca(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    if (T(other, var::walking)) {
        if (Same(X(self), X(other)) && self->id > other->id) Set(self, var::walking, -1);
    } else if (!T(self, var::walking)) {
        Set(self, var::walking, 1);
    }
}

void vnx_Object_enmSpider_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

// The shade, the white thread up to its anchor until the first landing, the spider.
void vnx_Object_enmSpider_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmSpider_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    if (!T(self, var::landed)) {
        Call(self, other, func::draw_set_colour, {R(16777215)});
        Call(self, other, func::draw_line, {R(X(self)), R(Y(self)), R(X(self)), R(V(self, var::weby))});
    }
    Call(self, other, func::draw_self);
}
