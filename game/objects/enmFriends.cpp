// The friends: a leader that keeps its place and makes one or two followers;
// the followers home on the player while beams tie them to whoever they
// touched first, up to two links each.
#include "LinkedBots.h"

using namespace gc;
using namespace game;

void vnx_Object_enmFriends_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFriends_Create_0");
    event_inherited_native(self, other);
    BotCreate(self, false);
}

void vnx_Object_enmFriends_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFriends_Step_0");
    // The followers are made on top of the leader and link up by touching.
    if (!T(self, var::allSet)) {
        if (T(self, var::leader)) {
            const double count = Choose(self, {R(1), R(2)});
            for (int n = 0; n < int(count); ++n) {
                *I(self, var::sibling) = Create(self, X(self) + 1, Y(self), object::enmFriends);
                SetOn(*I(self, var::sibling), var::leader, R(0));
            }
        }
        Set(self, var::allSet, 1);
    }
    BotLinkUpkeep(self, other);
    if (!Frozen(self, other)) BotSteer(self, other, GV(var::plx), GV(var::ply), 64, !T(self, var::leader));
    BotHitAndLife(self, other);
}

void vnx_Object_enmFriends_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmFriends_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmFriends_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFriends_Step_2");
    BotCull(self, other);
}

// Two friends link once, in the lowest slot free on both, this one the
// elder; then they push apart quickly.
void vnx_Object_enmFriends_Collision_fd084608_da6d_f4ba_37ef_f3fd092f1ac8(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (!other) return;
    for (int s = 0; s < 2; ++s) {
        const BotLink mine{self, s}, theirs{other, s};
        const BotLink otherSlot{self, 1 - s};
        Set(self, var::noGo, Same(otherSlot.Val(var::brother), other->id) ? 1 : 0);
        if (T(self, var::noGo) || mine.Is(var::broAlive) || theirs.Is(var::broAlive)) continue;
        mine.Put(var::broAlive, 1);
        mine.Put(var::brother, other->id);
        mine.Put(var::elderBro, 1);
        theirs.Put(var::elderBro, -1);
        theirs.Put(var::brother, self->id);
        theirs.Put(var::broAlive, 1);
    }
    PushHeadingApart(self, other);
    Set(self, var::enmsp, 2);
}

void vnx_Object_enmFriends_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    PushHeadingApart(self, other);
}

void vnx_Object_enmFriends_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    HurtPlayer(self, other);
}

void vnx_Object_enmFriends_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmFriends_Draw_0");
    BotDraw(self, other);
}
