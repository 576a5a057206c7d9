// The baby ghost: small and slow, it drifts toward the player; bullets pass
// through it for its first 30 steps. It may belong to a mother, whose table
// row it clears when it goes and whom it leaves avenging when it dies.
#include "Ghost.h"

using namespace gc;
using namespace game;

void vnx_Object_enmBabyObake_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBabyObake_Create_0");
    event_inherited_native(self, other);
    // No mother until a creator names one: an orphan touches no other instance.
    Set(self, var::mother, 0);
    Set(self, var::childNum, 0);
    Set(self, var::bulletThrough, 1);
    SetAlarm(self, 2, 30);
    BSet(self, builtin::image_index, IRandom(self, 3));
    Set(self, var::ehp, 5);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, 0.1);
    Set(self, var::maxsp, 0.2);
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.001);
    Set(self, var::moyacone, 10);
    Set(self, var::rotatesp, 2);
    SetDirection(self, Real(Call(self, other, func::point_direction, {R(X(self)), R(Y(self)), *G(var::plx), *G(var::ply)})));
    Set(self, var::money, 2);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    Set(self, var::avenge, 0);
}

void vnx_Object_enmBabyObake_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBabyObake_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmBabyObake_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmBabyObake_Alarm_2");
    Set(self, var::bulletThrough, 0);
}

// The mother named, while she lives; writes to one that is gone are dropped.
static CInstance* Mother(CInstance* self) {
    const SValue mother = *I(self, var::mother);
    if (Equal(mother, R(0))) return nullptr;
    CInstance* m = InstanceOf(mother);
    return m && !m->IsDeleted() ? m : nullptr;
}
// Her row for this baby is cleared.
static void LeaveMother(CInstance* self) {
    if (CInstance* m = Mother(self)) SetAt(I(m, var::myBaby), int32_t(V(self, var::childNum)) * 32000 + 1, R(0));
}
static void Orphaned(CInstance* self, CInstance*) {
    LeaveMother(self);
    if (CInstance* m = Mother(self)) Set(m, var::avenge, 1);
}

void vnx_Object_enmBabyObake_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBabyObake_Step_0");
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        RestoreImageSpeed(self);
        if (T(self, var::active)) {
            if (T(self, var::hit)) {
                SetDirection(self, V(self, var::hitDir));
                Set(self, var::movesp, 1);
            }
            HitFlash(self, 1);
            HomingStep(self, other, {}, *G(var::plx), *G(var::ply));
            ShaftSides(self);
            Run(vnx_Script_xscalePlx, self, other);
            MoveBySpeed(self);
        }
        RoundPosition(self);
    }
    if (EnemyDiesNow(self)) {
        GhostDeath(self, other, nullptr, Orphaned);
        return;
    }
    int32_t shown = sprite::sprBabyObake;
    if (T(self, var::hitStun)) shown = sprite::sprBabyObakeDmg;
    else if (T(self, var::avenge)) shown = sprite::sprBabyObakeSad;
    BSet(self, builtin::sprite_index, shown);
}

// Its own cull: a wider band above the view, and the mother told.
void vnx_Object_enmBabyObake_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmBabyObake_Step_2");
    const double y = Y(self);
    const double top = Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)}));
    if (AtLeast(y, top - 320) && AtLeast(Real(Run(vnx_Script___view_get, self, other, {R(1), R(0)})) + 3000, y)) return;
    if (!Same(B(self, builtin::room), room::rmMain)) return;
    LeaveMother(self);
    Destroy(self);
}

void vnx_Object_enmBabyObake_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HeightTestedContact(self, other, V(self, var::yy));
}
