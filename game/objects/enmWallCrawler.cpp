// The wall crawler: it creeps along wall faces with the wall on its right,
// turning left into inside corners and right around outside ones. Its speed
// is drawn once; its Draw prints its state over it.
#include "../scripts/EnemyCode.h"
#include "Code/Code_Value.h"
#include "Homing.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(crawlCheck);
GAME_SCRIPT(roundPosition);

double Game_RoomWidth();
double Game_RoomHeight();

namespace {

bool WallAtPoint(CInstance* self, CInstance* other, double x, double y) {
    return Real(Call(self, other, func::collision_point, {R(x), R(y), R(object::parentWall), R(0), R(0)})) >= 100000;
}
bool WallBeside(CInstance* self, CInstance* other, double x, double y) {
    return Truth(Run(vnx_Script_crawlCheck, self, other, {R(x), R(y), R(16)}));
}

// The two values' texts with "#" between, as the compiled + joins strings.
SValue Joined(const SValue& a, const SValue& b) {
    STextBuffer text;
    text.AppendValue(a);
    text.Append("#");
    text.AppendValue(b);
    return SValue::String(text.Text());
}

}  // namespace

void vnx_Object_enmWallCrawler_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallCrawler_Create_0");
    event_inherited_native(self, other);
    SpriteSetCopy(self, sprite::sprEyefishDead);
    Set(self, var::crawling, 0);
    EnemyBasics(self, 15, 1, 0.1);
    SetDirection(self, 0);
    Set(self, var::movesp, RandomRange(self, 1, 16));
}

void vnx_Object_enmWallCrawler_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallCrawler_Step_0");
    if (!TimeStopFreeze(self, other)) {
        BSet(self, builtin::image_angle, Direction(self));
        HitFlash(self, 0);
        StunSprite(self);
        const double movesp = V(self, var::movesp), direction = Direction(self);
        const double xsp = Real(Call(self, other, func::lengthdir_x, {R(movesp), R(direction)}));
        const double ysp = Real(Call(self, other, func::lengthdir_y, {R(movesp), R(direction)}));
        Set(self, var::xsp, xsp);
        Set(self, var::ysp, ysp);
        double xx = V(self, var::xx), yy = V(self, var::yy);
        const double sx = Sign(xsp), sy = Sign(ysp);
        if (WallAtPoint(self, other, xx + 9 * sx, yy + 9 * sy)) {
            SetDirection(self, direction + 90);
        } else {
            const bool crawling = WallBeside(self, other, xx + xsp, yy + ysp);
            Set(self, var::crawling, crawling ? 1 : 0);
            if (crawling) {
                xx += xsp;
                yy += ysp;
            } else {
                // Up to the end of the wall beside it; never farther than the
                // room is long, whatever the walls beside it.
                const double reach = sx != 0 ? Game_RoomWidth() : Game_RoomHeight();
                for (double k = 0; k < reach && WallBeside(self, other, xx + sx, yy + sy); ++k) {
                    xx += sx;
                    yy += sy;
                }
                SetDirection(self, direction - 90);
            }
            Set(self, var::xx, xx);
            Set(self, var::yy, yy);
        }
        Run(vnx_Script_roundPosition, self, other);
    }
    if (EnemyDiesNow(self)) EnemyDeath(self, other, *I(self, var::deadSpr), -1);
}

void vnx_Object_enmWallCrawler_Alarm_0(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_enmWallCrawler_Alarm_0");
    HitStunOver(self);
}

void vnx_Object_enmWallCrawler_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallCrawler_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

void vnx_Object_enmWallCrawler_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    Run(vnx_Script_typStompable, self, other);
}

// No shade: the sprite, then the crawl flag over the heading.
void vnx_Object_enmWallCrawler_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_enmWallCrawler_Draw_0");
    Call(self, other, func::draw_self);
    const SValue crawling = Call(self, other, func::string, {*I(self, var::crawling)});
    const SValue direction = Call(self, other, func::string, {R(Direction(self))});
    const SValue text = Call(self, other, func::string_hash_to_newline, {Joined(crawling, direction)});
    Call(self, other, func::draw_text, {R(X(self)), R(Y(self)), text});
}
