// The rising wanderer: sets off upward and loops on a turn rate that drifts
// at random intervals, bouncing off walls and moving only near the view; it
// dies together with a sinking cloud it meets inside the view.
#include "../enemies/GasVertical.h"
#include "../enemies/GasWanderers.h"

using namespace gc;
using namespace game;

namespace {
const PuffRebirth kPuffs{1, 0.5, 0.6, true, 0.5, 0.6};
}  // namespace

void vnx_Object_gasWanderUp_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWanderUp_Create_0");
    event_inherited_native(self, other);
    // The turn rate and its 60-step alarm are set before the crowd check, so they are set even
    // when the instance is destroyed right after.
    Set(self, var::rotAmt, NewTurnRate(self, false));
    Set(self, var::rotSwitchAlarm, 60);
    SetAlarm(self, 2, 60);
    // When more than 8 gas clouds exist, this one is destroyed. The rest of Create still runs.
    if (Greater(InstanceCount(self, object::subparentGas), 8)) Destroy(self);
    Set(self, var::stompa, 1);
    Set(self, var::ehp, 10);
    Set(self, var::xsp, 0);
    Set(self, var::ysp, 0);
    // VerticalMotionStart gets a speed from 0.7 to 1. Step later copies origMaxsp into maxsp each
    // active step.
    VerticalMotionStart(self, RandomRange(self, 0.7, 1));
    // The heading is 90, so the cloud sets off straight up.
    SetDirection(self, 90);
    Set(self, var::money, 10);
    Set(self, var::active, 1);
    Set(self, var::imgSp, 0.3);
    BSet(self, builtin::image_speed, 0.3);
    PuffsCreate(self, 6, 6);
}

void vnx_Object_gasWanderUp_Alarm_1(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasWanderUp_Alarm_1");
    Set(self, var::hitStun, 0);
}

// The turn rate drifts within 2 degrees either way.
void vnx_Object_gasWanderUp_Alarm_2(CInstance* self, CInstance*) {
    Trace trace("vnx_Object_gasWanderUp_Alarm_2");
    const double drift = RandomRange(self, 0.2, 1);
    // The rate moves by 0.2 to 1 in a random direction. For example, 1.7 + 0.6 = 2.3 is clamped to
    // 2, and -1.5 - 0.8 = -2.3 is clamped to -2.
    double rate = V(self, var::rotAmt) + drift * Choose(self, {R(1), R(-1)});
    if (Greater(std::fabs(rate), 2)) rate = 2 * Sign(rate);
    Set(self, var::rotAmt, rate);
    // The next drift comes 30 to 180 steps later, and the alarm re-arms itself each time.
    Set(self, var::rotSwitchAlarm, RandomRange(self, 30, 180));
    SetAlarm(self, 2, V(self, var::rotSwitchAlarm));
}

void vnx_Object_gasWanderUp_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWanderUp_Step_0");
    if (GasTimeRuns(self)) {
        PuffsStep(self, kPuffs);
        if (T(self, var::active)) {
            // The speed limit is restored from origMaxsp at the start of each active step, before
            // the hit test.
            Set(self, var::maxsp, V(self, var::origMaxsp));
            if (GasTakeHit(self)) {
                BSet(self, builtin::image_index, 0);
                GasStun(self);
                // A hit that came from a stomp kills the cloud outright by clearing alive, and
                // GasDeathPart below handles the death.
                if (T(self, var::stomped)) Set(self, var::alive, 0);
            }
            WanderRule rule;
            // turn keeps its default, so this cloud keeps looping, unlike the straight bouncer.
            // The other flags match the straight bouncer's.
            rule.recompute = true;
            rule.facing = false;
            rule.viewGate = true;
            WanderMove(self, other, rule);
        }
        RoundPosition(self);
    }
    // The death handling runs on every step, outside the time test.
    GasDeathPart(self, other, GasDeath{sound::sfxSnakeDeath, false, true});
}

void vnx_Object_gasWanderUp_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWanderUp_Step_2");
    Run(vnx_Script_scrOutofview, self, other);
}

// Collision with gasDescend and its children.
void vnx_Object_gasWanderUp_Collision_56d75cf2_aa68_a750_0f81_eba5f158e366(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    // RiserMeetsSinker decides the outcome of the meeting.
    RiserMeetsSinker(self, other);
}

void vnx_Object_gasWanderUp_Collision_4859914a_2f6a_451c_bb16_857a8b1bf8bf(CInstance* self, CInstance* other) {
    Trace trace(__func__);
    GasContact(self, other);
}

void vnx_Object_gasWanderUp_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_gasWanderUp_Draw_0");
    DrillDraw(self, other, 255, true);
}
