// A drifting fragment of limbo: it rises, bounces off solids, is pushed away
// once by the player's shot line or a player bullet, and goes above the view
// or, while too many exist, once off screen.
#include "FloatCode.h"

using namespace gc;
using namespace game;

void vnx_Object_limboShard_Create_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_limboShard_Create_0");
    Set(self, var::xsp, level::IRandomRange(self, -2, 2));
    // Seven weighted choices: -1 appears three times, -2 twice, and 0 and -3 once each.
    Set(self, var::ysp, Real(Pick(self, {R(0), R(-1), R(-1), R(-1), R(-2), R(-2), R(-3)})));
    Set(self, var::ascendsp, RandomRange(self, 0.1, 0.6));
    // Step compares this limit with the live shard count: 5 on low spec, else 16.
    Set(self, var::shardLimit, GT(var::lowSpec) ? 5 : 16);
    // Spin is 0 whenever the first pick is 0; otherwise it is 0.01 or 0.05 with a random sign.
    const double spin = Real(Pick(self, {R(0), R(0.01), R(0.05)})) * Real(Pick(self, {R(-1), R(1)}));
    floating::Start(self, spin);
    Set(self, var::noTouch, 0);
}

void vnx_Object_limboShard_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboShard_Step_0");
    if (TimeFlows(self, other)) {
        const double x = XOf(self), y = YOf(self), plx = GV(var::plx), ply = GV(var::ply);
        // The shot line is a strip 32 pixels wide reaching up to 160 below the player. noTouch,
        // shared with the bullet collision, allows one push in all.
        if (GT(var::pFired) && Less(ply, y) && Less(y, ply + 160) && Less(plx - 16, x) && Less(x, plx + 16) && !T(self, var::noTouch)) {
            // The push is away from the player and downward (ysp 2 to 5). A shard exactly at plx
            // gets Sign 0 and no sideways push.
            Set(self, var::xsp, Sign(x - plx) * level::Random(self, 2));
            Set(self, var::ysp, RandomRange(self, 2, 5));
            Set(self, var::noTouch, 1);
        }
        BSet(self, builtin::image_speed, V(self, var::imgSp));
        floating::SideBounce(self, object::sParentSolid, 0.7);
        Set(self, var::yy, V(self, var::yy) - V(self, var::ascendsp));
        floating::Blink(self);
    } else {
        BSet(self, builtin::image_speed, 0);
    }
    // The lines from here on run whether or not time flows. A nonzero xsp under 0.025 is raised to
    // 0.025 with its sign kept, and speeds under 0.05 are zeroed after Move.
    if (Less(std::fabs(V(self, var::xsp)), 0.025)) Set(self, var::xsp, Sign(V(self, var::xsp)) * 0.025);
    floating::Move(self, 0.97, 0.9);
    if (Less(std::fabs(V(self, var::xsp)), 0.05)) Set(self, var::xsp, 0);
    if (Less(std::fabs(V(self, var::ysp)), 0.05)) Set(self, var::ysp, 0);
    const double alive = Real(Call(self, other, func::instance_number, {R(object::limboShard)}));
    // Past the limit, a shard goes only if checkOutOfViewV reports it out of view, so visible
    // shards stay.
    if (Greater(alive, V(self, var::shardLimit)) && Truth(Run(vnx_Script_checkOutOfViewV, self, other, {R(0), R(0)})))
        DestroySelf(self, other);
    if (Less(YOf(self), floating::ViewTop(self))) DestroySelf(self, other);
}

// A player bullet pushes it once, along its own course.
void vnx_Object_limboShard_Collision_58e894fd_891e_786f_2d97_43a202aa72bd(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other || T(self, var::noTouch)) return;
    // Only the sign of the bullet's xsp is used, while its ysp is copied whole.
    Set(self, var::xsp, Sign(V(other, var::xsp)) * level::Random(self, 2));
    Set(self, var::ysp, V(other, var::ysp));
    Set(self, var::noTouch, 1);
}

void vnx_Object_limboShard_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboShard_Draw_0");
    floating::DrawUnlessBlinkedOut(self, other);
}
