// The wall lurker: the gatherer's cling and crawl, but it crawls only while
// it is on screen, so off screen it lurks where it clings; it can be stomped.
#include "Latch.h"

using namespace gc;
using namespace game;

void vnx_Object_enmWallLurker_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallLurker_Create_0");
    event_inherited_native(self, other);
    Set(self, var::harmful, 1);
    Set(self, var::normalSpr, sprite::sprCrawler);
    Set(self, var::damageSpr, sprite::sprCrawlerDmg);
    Set(self, var::deadSpr, sprite::sprCrawlerDead);
    LatchBasics(self, 1, 2);
}

void vnx_Object_enmWallLurker_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallLurker_Step_0");
    LatchStep(self, other);
    if (EnemyDiesNow(self)) {
        DeathExtras extras;
        extras.plip = true;
        EnemyDeath(self, other, *I(self, var::deadSpr), -1, extras);
    }
}

// The crawl tick only inside the view, widened 16 pixels above and below.
void vnx_Object_enmWallLurker_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallLurker_Alarm_0");
    if (Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(-16), R(16)})) && T(self, var::latched)) CrawlTick(self);
    SetAlarm(self, 0, V(self, var::framespeed));
}

void vnx_Object_enmWallLurker_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmWallLurker_Alarm_1");
    HitStunOver(self);
}

void vnx_Object_enmWallLurker_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallLurker_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// It hurts while harmful, then the stomp test: a side touch tries to hurt
// twice, and scrTypicalDamage itself decides whether the second counts.
void vnx_Object_enmWallLurker_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (T(self, var::harmful)) HurtPlayer(self, other);
    Run(vnx_Script_typStompable, self, other);
}

void vnx_Object_enmWallLurker_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallLurker_Draw_0");
    Run(vnx_Script_drawShade, self, other);
    Call(self, other, func::draw_self);
}
