// The twin bots: a pair that flanks the player, one aiming to its right and
// one to its left, so the beam between them sweeps across the player.
#include "LinkedBots.h"

using namespace gc;
using namespace game;

void vnx_Object_enmTwinbot_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTwinbot_Create_0");
    event_inherited_native(self, other);
    BotCreate(self, true);
}

void vnx_Object_enmTwinbot_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTwinbot_Step_0");
    // Every twin made from outside is an elder and makes its brother; the
    // brother, a younger, makes none.
    if (!T(self, var::allSet)) {
        if (T(self, var::elderBro)) {
            const SValue brother = Create(self, X(self) + 1, Y(self), object::enmTwinbot);
            *I(self, var::brother) = brother;
            SetOn(brother, var::elderBro, R(-1));
            SetOn(brother, var::brother, R(self->id));
            if (CInstance* b = Inst(brother))
                Set(self, var::broDistance, PointDistance(self, X(self), Y(self), X(b), Y(b)));
        }
        Set(self, var::allSet, 1);
    }
    BotLinkUpkeep(self, other);
    if (!Frozen(self, other))
        BotSteer(self, other, GV(var::plx) + 48 * V(self, var::elderBro), GV(var::ply), 48, true);
    BotHitAndLife(self, other);
}

void vnx_Object_enmTwinbot_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmTwinbot_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmTwinbot_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTwinbot_Step_2");
    BotCull(self, other);
}

// Two lone twins pair up, the one whose event runs first the elder; then
// they push apart.
void vnx_Object_enmTwinbot_Collision_f46d726f_f88f_3e50_23e2_c4163863d032(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    if (!T(self, var::broAlive) && !T(other, var::broAlive)) {
        Set(self, var::broAlive, 1);
        *I(self, var::brother) = R(other->id);
        Set(self, var::elderBro, 1);
        Set(other, var::elderBro, -1);
        *I(other, var::brother) = R(self->id);
        Set(other, var::broAlive, 1);
        Set(self, var::broDistance, PointDistance(self, X(self), Y(self), X(other), Y(other)));
        Set(self, var::broDir, PointDirection(self, X(self), Y(self), X(other), Y(other)));
        Set(other, var::broDistance, PointDistance(self, X(other), Y(other), X(self), Y(self)));
        Set(other, var::broDir, PointDirection(self, X(other), Y(other), X(self), Y(self)));
    }
    PushHeadingApart(self, other);
}

void vnx_Object_enmTwinbot_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushHeadingApart(self, other);
}

// Touching a bot only hurts: it cannot be stomped.
void vnx_Object_enmTwinbot_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_enmTwinbot_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmTwinbot_Draw_0");
    BotDraw(self, other);
}
