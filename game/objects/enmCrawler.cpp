// The crawler: crawls round the wall blocks in either sense, but only while
// on screen, so the shaft below the player stays as it was built. Every
// touch hurts.
#include "Crawler.h"

using namespace gc;
using namespace game;

namespace {
const CrawlerKind kCrawler{true, true};
}

void vnx_Object_enmCrawler_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawler_Create_0");
    event_inherited_native(self, other);
    // The sign of the second setting is picked at random here, 1 or -1, where the crawlbot always
    // passes 1; this is what lets a crawler go either way.
    CrawlerCreate(self, 3, Choose(self, {R(1), R(-1)}), 0.1);
}

void vnx_Object_enmCrawler_Alarm_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawler_Alarm_0");
    CrawlMove(self, other, kCrawler);
}

void vnx_Object_enmCrawler_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmCrawler_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_enmCrawler_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawler_Step_0");
    // Besides halting the animation, a time stop here also runs alarmStop with 1, which the
    // crawlbot does not do.
    if (GT(var::pTimeStop)) {
        BSet(self, builtin::image_speed, 0);
        Run(vnx_Script_alarmStop, self, other, {R(1)});
    } else {
        // The frame rate is written back only when it differs, which restores it after a time
        // stop.
        if (!Same(B(self, builtin::image_speed), V(self, var::imgSp))) BSet(self, builtin::image_speed, V(self, var::imgSp));
        const bool clockwise = T(self, var::clockwise);
        // It falls only when not latched and when scrInView, with a margin of 64, reports it on
        // screen; off screen it holds its place.
        if (!T(self, var::latched) && Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(64)})))
            CrawlerFall(self, other, clockwise ? 0 : 180);
        RoundPosition(self);
        // A counterclockwise crawler is drawn turned 180 degrees from its heading: movedir 90
        // gives image_angle 270.
        BSet(self, builtin::image_angle, V(self, var::movedir) + (clockwise ? 0 : 180));
    }
    // Unlike the crawlbot, it dies with its own sound, sfxCrawlerDeath.
    if (CrawlerHitAndLife(self, sprite::sprCrawler, sprite::sprCrawlerDmg))
        EnemyDeath(self, other, R(sprite::sprCrawlerDead), sound::sfxCrawlerDeath);
}

void vnx_Object_enmCrawler_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmCrawler_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// It cannot be stomped: any touch hurts.
void vnx_Object_enmCrawler_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_scrTypicalDamage, self, other, {R(1), R(3), R(2)});
}
