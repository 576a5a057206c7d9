// The wandering cloud: flies wide circles at a turn rate it changes now and
// then, aiming straight at a player it finds close by at such a change. The
// first shot throws it down and away from the player and leaves it faster.
#include "../enemies/GasWanderers.h"

using namespace gc;
using namespace game;

void vnx_Object_gasWander_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWander_Create_0");
    event_inherited_native(self, other);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // The turn rate comes from NewTurnRate. Alarm 2 later reaims through WanderReaim.
    Set(self, var::rotAmt, NewTurnRate(self, false));
    Set(self, var::rotSwitchAlarm, 60);
    // The first reaim comes 60 steps after creation, matching rotSwitchAlarm.
    SetAlarm(self, 2, 60);
    Set(self, var::xx, X(self));
    Set(self, var::yy, Y(self));
    Set(self, var::hitStun, 0);
    Set(self, var::movesp, RandomRange(self, 0.5, 1));
    // maxsp starts equal to movesp, somewhere from 0.5 to 1.
    Set(self, var::maxsp, V(self, var::movesp));
    Set(self, var::acclamt, 0.05);
    Set(self, var::dcclamt, 0.05);
    // The starting heading is random, from 0 to 359 degrees.
    SetDirection(self, Random(self, 359));
    Set(self, var::money, 8);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.2);
    BSet(self, builtin::image_speed, 0.2);
    PuffsCreate(self, 8, 8);
}

void vnx_Object_gasWander_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasWander_Alarm_1");
    Set(self, var::hitStun, 0);
}

void vnx_Object_gasWander_Alarm_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWander_Alarm_2");
    WanderReaim(self, other, false);
}

void vnx_Object_gasWander_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWander_Step_0");
    if (GasTimeRuns(self)) {
        PuffsStep(self, PuffRebirth{});
        if (T(self, var::active)) {
            if (GasTakeHit(self)) {
                // The new heading is 20 degrees off straight down (270), on the side away from the
                // player. With x greater than plx it becomes 290, with x less than plx it becomes
                // 250, and with equal x it stays 270.
                SetDirection(self, Sign(X(self) - GV(var::plx)) * 20 + 270);
                // movesp is set to 2 and maxsp to 1 on every hit, not only the first, so repeated
                // shots keep the same values.
                Set(self, var::movesp, 2);
                BSet(self, builtin::image_index, 0);
                Set(self, var::maxsp, 1);
                PlaySoundOL(self, R(sound::sfxDarksoulHit), 50, 0, 1, "enemymove");
                GasStun(self);
                // The animation speed doubles from the 0.2 set in Create.
                Set(self, var::imgSp, 0.4);
            }
            // An all-default WanderRule is used, unlike the rising and straight variants, which
            // change several flags.
            WanderMove(self, other, WanderRule{});
        }
        RoundPosition(self);
    }
    GasDeathPart(self, other, GasDeath{sound::sfxDarksoulDeath, false, false});
}

void vnx_Object_gasWander_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWander_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
    // The out-of-view script runs before the cull above the view.
    CullHighAboveView(self, other);
}

// Collision with subparentEnemy.
void vnx_Object_gasWander_Collision_d4f7046c_7f2b_41aa_93ed_c4462a64c7d3(CInstance* self, CInstance*) {
    Trace trace(__func__);
    // The heading shifts by up to 20 degrees either way on each step of overlap with another
    // enemy.
    SetDirection(self, Direction(self) + RandomRange(self, -20, 20));
}

// Collision with objPlayer_n: it cannot be stomped.
void vnx_Object_gasWander_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasWander_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWander_Draw_0");
    GasColours(self, 0, 255, 255, 16777215);
    GasLook look;
    look.shadeFirstWhileAlive = true;
    look.centreDiscs = true;
    look.spriteOnTop = true;
    GasDraw(self, other, look);
}
