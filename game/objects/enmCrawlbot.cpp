// The crawlbot: a sturdier crawler that always goes clockwise, keeps crawling
// off screen and during a time stop, and can be stomped only while it stands
// upright.
#include "Crawler.h"

using namespace gc;
using namespace game;

namespace {
const CrawlerKind kCrawlbot{false, false};

// objPlayer_n.slot, or nothing when there is no player.
bool PlayerValue(CInstance* self, int32_t slot, double& value) {
    if (!Truth(Call(self, self, func::instance_exists, {R(object::objPlayer_n)}))) return false;
    value = Real(GetOn(object::objPlayer_n, slot));
    return true;
}
}  // namespace

void vnx_Object_enmCrawlbot_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawlbot_Create_0");
    event_inherited_native(self, other);
    CrawlerCreate(self, 15, 1, 0.2);
}

void vnx_Object_enmCrawlbot_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawlbot_Alarm_0");
    CrawlMove(self, other, kCrawlbot);
}

void vnx_Object_enmCrawlbot_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmCrawlbot_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmCrawlbot_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawlbot_Step_0");
    // A time stop only halts its animation: its alarms, and so its crawl, run on.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
    } else {
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        if (!T(self, var::latched)) CrawlerFall(self, other, 0);
        RoundPosition(self);
        BSet(self, builtin::image_angle, V(self, var::movedir));
    }
    if (CrawlerHitAndLife(self, sprite::sprCrawlbot, sprite::sprCrawlbotDmg)) {
        // Its death sound, in the sound's place of the death, plays wherever
        // it is, not through the enemies' channel.
        DeathExtras extras;
        extras.plip = true;
        EnemyDeath(self, other, R(sprite::sprCrawlerDead), -1, extras);
    }
}

void vnx_Object_enmCrawlbot_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawlbot_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Upright it is stomped like any enemy; clinging to a wall or ceiling a stomp
// still bounces the player, but the touch hurts all the same.
void vnx_Object_enmCrawlbot_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    if (Same(B(self, builtin::image_angle), 0)) {
        Run(vnx_Script_typStompable, self, other);
        return;
    }
    double grounded = 0, playerYsp = 0;
    const bool player = PlayerValue(self, var::grounded, grounded) && PlayerValue(self, var::ysp, playerYsp);
    const double y = Y(self), ply = GV(var::ply);
    if (player && Greater(y, ply) && !Truth(R(grounded)) && Greater(playerYsp, 0))
        Run(vnx_Script_scrEnemyStomped, self, other);
    if (player && Truth(R(grounded))) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
    else if (Greater(ply, y)) Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}
