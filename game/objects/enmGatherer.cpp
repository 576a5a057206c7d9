// The gatherer: it clings to walls and crawls along them a pixel every second
// step; it hurts on every touch and leaves an air bubble when it dies.
#include "Latch.h"

using namespace gc;
using namespace game;

void vnx_Object_enmGatherer_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGatherer_Create_0");
    event_inherited_native(self, other);
    Set(self, var::normalSpr, sprite::sprGatherer);
    Set(self, var::damageSpr, sprite::sprGathererHit);
    // These three sprite fields are what LatchStep and EnemyDeath read.
    Set(self, var::deadSpr, sprite::sprGathererDead);
    LatchBasics(self, 1, 6);
}

void vnx_Object_enmGatherer_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGatherer_Step_0");
    // Clinging, movement and hit handling come from LatchStep.
    LatchStep(self, other);
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        // The bubble is made at the gatherer's position during the death sequence.
        extras.beforeEnd = [](CInstance* s, CInstance*) { Create(s, X(s), Y(s), object::airBubbleS); };
        extras.plip = true;
        EnemyDeath(self, other, *I(self, var::deadSpr), -1, extras);
    }
}

void vnx_Object_enmGatherer_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmGatherer_Alarm_0");
    // Alarm 0 rearms itself with framespeed whether or not the gatherer is latched, so crawling
    // resumes at once when it latches again.
    if (T(self, var::latched)) CrawlTick(self);
    SetAlarm(self, 0, V(self, var::framespeed));
}

void vnx_Object_enmGatherer_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmGatherer_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmGatherer_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGatherer_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmGatherer_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // Every touch hurts the player; no stomp is possible.
    HurtPlayer(self, other);
}

void vnx_Object_enmGatherer_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmGatherer_Draw_0");
    // The shade is drawn first, so it lies under the gatherer.
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
