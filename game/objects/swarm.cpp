// The swarm: each member darts about its own home point near where the group
// was made, through walls, harmless to touch; only shots hurt it.
#include "ViewCone.h"

using namespace gc;
using namespace game;

namespace {
// The frame of a heading: eight sectors of 45 degrees, sector 0 centred on
// the right. A heading of exactly 360 falls in none and keeps the frame.
void FrameByHeading(CInstance* self) {
    const double enmdir = V(self, var::enmdir), ang16 = V(self, var::ang16);
    auto within = [&](double from, double to) { return AtLeast(enmdir, from * ang16) && Less(enmdir, to * ang16); };
    if (within(0, 1)) BSet(self, builtin::image_index, 0);
    else
        for (int frame = 1; frame <= 8; ++frame)
            if (within(2 * frame - 1, frame == 8 ? 16 : 2 * frame + 1)) {
                BSet(self, builtin::image_index, frame % 8);
                return;
            }
}
}  // namespace

void vnx_Object_swarm_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_swarm_Create_0");
    event_inherited_native(self, other);
    const double own = B(self, builtin::sprite_index);
    Set(self, var::normalSpr, own);
    Set(self, var::stunSpr, own);
    Set(self, var::deadSpr, sprite::sprGemcopterDead);
    BSet(self, builtin::x, X(self) + RandomRange(self, -16, 16));
    BSet(self, builtin::y, Y(self) + RandomRange(self, -16, 16));
    Set(self, var::xtarget, X(self));
    Set(self, var::ytarget, Y(self));
    Set(self, var::ehp, 5);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::ang16, 22.5);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::money, 1);
    Set(self, var::imgSp, 0);
    BSet(self, builtin::image_speed, 0);
    Set(self, var::enmdir, IRandom(self, 359));
    Set(self, var::pldir, 0);
    Set(self, var::rotsp, 5);
    Set(self, var::enmsp, Random(self, 2));
    Set(self, var::maxsp, 2);
    Set(self, var::accl, 0.025);
    Set(self, var::dccl, 0.01);
    Set(self, var::viewcone, 45);
}

void vnx_Object_swarm_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_swarm_Step_0");
    if (!Frozen(self, other)) {
        double enmdir = V(self, var::enmdir);
        if (Greater(enmdir, 360)) enmdir -= 360;
        if (Less(enmdir, 0)) enmdir += 360;
        Set(self, var::enmdir, enmdir);
        FrameByHeading(self);
        Set(self, var::maxsp, 1.25);
        ViewConeStep(self, other, V(self, var::xtarget), V(self, var::ytarget), {true, true, false});
        MoveBySpeed(self);
        RoundPosition(self);
    }
    if (T(self, var::hit)) {
        Set(self, var::hit, 0);
        BSet(self, builtin::image_index, 0);
        Set(self, var::hitStun, 1);
        Set(self, var::enmdir, V(self, var::hitDir));
        Set(self, var::enmsp, 3);
        SetAlarm(self, 0, 5);
    }
    StunSprite(self);
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_swarm_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_swarm_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_swarm_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_swarm_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Members overlap other enemies freely and neither hurt nor can be stomped.
void vnx_Object_swarm_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance*, CInstance*) {
    Trace trace(__func__);
}

void vnx_Object_swarm_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance*, CInstance*) {
    Trace trace(__func__);
}
