// The limbo wanderer: a large, sturdy cloud that curves at a turn rate it
// changes now and then, aims at a player it finds close by at such a change,
// and is thrown along a shot. It is only circles: no sprite, no light.
#include "../enemies/GasWanderers.h"

using namespace gc;
using namespace game;

namespace {
const PuffRebirth kPuffs{0, 0.3, 0.6, false, 0.25, 0.35};
}  // namespace

void vnx_Object_limboWander_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboWander_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 50);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::rotAmt, NewTurnRate(self, false));
    Set(self, var::rotSwitchAlarm, 60);
    SetAlarm(self, 2, 60);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, RandomRange(self, 0.5, 1));
    Set(self, var::maxsp, V(self, var::movesp));
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.2);
    SetDirection(self, Random(self, 359));
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    PuffsCreate(self, 10, 6);
}

void vnx_Object_limboWander_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_limboWander_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_limboWander_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboWander_Alarm_2");
    WanderReaim(self, other, false);
}

void vnx_Object_limboWander_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboWander_Step_0");
    if (GasTimeRuns(self)) {
        PuffsStep(self, kPuffs);
        if (T(self, var::active)) {
            if (GasTakeHit(self)) {
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, 4);
                BSet(self, builtin::image_index, 0);
                GasStun(self);
            }
            WanderRule rule;
            rule.recompute = true;
            WanderMove(self, other, rule);
        }
        RoundPosition(self);
    }
    GasDeathPart(self, other, GasDeath{-1, true, false});
}

void vnx_Object_limboWander_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboWander_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    CullHighAboveView(self, other);
}

// Collision with subparentEnemy.
void vnx_Object_limboWander_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

void vnx_Object_limboWander_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

// Its cores are tested on their own radius, (rSize - age) / 1.25, so a
// finished puff still leaves a dot of radius 0.8 where it ended.
void vnx_Object_limboWander_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_limboWander_Draw_0");
    GasColours(self, 0, 255, 255, 16777215);
    const bool active = T(self, var::active);
    const double rSize = V(self, var::rSize);
    PuffsDrawPass(self, other, V(self, var::outColor), 1);
    if (active) DrawDisc(self, other, X(self), Y(self), rSize);
    for (int i = 0, last = LastPuff(self); i <= last; ++i) {
        Set(self, var::fpx, Round(Puff(self, i, kPuffX)));
        Set(self, var::fpy, Round(Puff(self, i, kPuffY)));
        Set(self, var::fpl, Puff(self, i, kPuffAge));
        Set(self, var::icr, (rSize - V(self, var::fpl)) / 1.25);
        if (Less(V(self, var::icr), rSize)) {
            DrawColour(self, other, V(self, var::inColor));
            DrawDisc(self, other, V(self, var::fpx), V(self, var::fpy), V(self, var::icr));
        }
    }
    if (active) DrawDisc(self, other, X(self), Y(self), rSize / 1.25);
}
